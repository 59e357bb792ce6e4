// The select-all boxes and their lists keep in step, and only the user's own toggles count.
#include <QScrollBar>
#include <QSignalBlocker>
#include <optional>

#include "window_fixture.h"

namespace kestrova::test {
namespace {

// Parameter of the suite. `name` becomes the test name's suffix, while `list` and `box` are the
// object names that SetUp passes to Find.
struct ListAndBox {
    const char* name;
    const char* list;
    const char* box;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ListAndBox. Without it a failure would print the struct as raw bytes.
void PrintTo(const ListAndBox& pair, std::ostream* out) {
    *out << pair.name;
}

class SelectAllTest : public WindowTest, public ::testing::WithParamInterface<ListAndBox> {
  protected:
    // The window is shown before the lookups and the spy is attached last, so ClickChecks counts
    // from zero whatever happened while the window was loading.
    void SetUp() override {
        ShownWindow();
        list_ = &Find<CheckList>(GetParam().list);
        box_ = &Find<QCheckBox>(GetParam().box);
        // The user's toggles, as the list reports them.
        clickChecks_.emplace(list_, &CheckList::checkClicked);
    }

    // Scrolls before measuring: visualRect answers in viewport coordinates, and a row outside the
    // viewport would give a rectangle that no mouse click can hit.
    QRect RowRect(int row) {
        list_->scrollToItem(list_->item(row));
        return list_->visualRect(list_->model()->index(row, 0));
    }
    // A press in the row's check column, `x` pixels from the row's left edge.
    void ClickCheckMark(int row, int x = 7, Qt::KeyboardModifiers modifiers = {}) {
        const QRect rowRect = RowRect(row);
        QTest::mouseClick(list_->viewport(), Qt::LeftButton, modifiers,
                          QPoint(rowRect.left() + x, rowRect.center().y()));
    }
    // Aims four pixels inside the right edge, which is past the check column as long as the row is
    // clearly wider than that column.
    void ClickText(int row, Qt::KeyboardModifiers modifiers = {}) {
        const QRect rowRect = RowRect(row);
        QTest::mouseClick(list_->viewport(), Qt::LeftButton, modifiers,
                          QPoint(rowRect.right() - 4, rowRect.center().y()));
    }
    int CheckedCount() const { return static_cast<int>(list_->CheckedRows().size()); }
    int ClickChecks() const { return static_cast<int>(clickChecks_->count()); }

    CheckList* list_ = nullptr;
    QCheckBox* box_ = nullptr;
    // Optional because a QSignalSpy needs its sender when it is constructed, and the list is only
    // known in SetUp.
    std::optional<QSignalSpy> clickChecks_;
};

TEST_P(SelectAllTest, BoxClickTicksAndUnticksTheWholeListAndFocusesIt) {
    // Starts from a partly ticked list, so the box has to complete it rather than fill an empty
    // one. This click is also the single one that the last line counts.
    ClickCheckMark(1);
    ASSERT_EQ(CheckedCount(), 1);
    QTest::mouseClick(box_, Qt::LeftButton);
    EXPECT_TRUE(box_->isChecked());
    EXPECT_EQ(CheckedCount(), list_->count());
    EXPECT_EQ(QApplication::focusWidget(), list_);
    QTest::mouseClick(box_, Qt::LeftButton);
    EXPECT_FALSE(box_->isChecked());
    EXPECT_EQ(CheckedCount(), 0);
    EXPECT_EQ(ClickChecks(), 1);  // the list-wide update is no user toggle
}

TEST_P(SelectAllTest, TickingTheLastItemByHandChecksTheBoxAndUntickingOneClearsIt) {
    // Ticks every row but the last from code, which the spy does not count. The two toggles
    // expected at the end are therefore the click on the last row and the one on row 2.
    for (int row = 0; row < list_->count() - 1; ++row) {
        list_->SetChecked(row, true);
    }
    ClickCheckMark(list_->count() - 1);
    EXPECT_TRUE(box_->isChecked());
    EXPECT_EQ(CheckedCount(), list_->count());

    ClickCheckMark(2);
    EXPECT_FALSE(box_->isChecked());
    EXPECT_EQ(CheckedCount(), list_->count() - 1);
    EXPECT_FALSE(list_->IsChecked(2));
    EXPECT_EQ(ClickChecks(), 2);
}

// Goes from no tick to one and back, so the list is never complete and the box, unchecked at the
// start, has no reason to change.
TEST_P(SelectAllTest, TogglesThatLeaveTheListIncompleteLeaveTheBoxAlone) {
    ClickCheckMark(0);
    ClickCheckMark(0);
    EXPECT_FALSE(box_->isChecked());
    EXPECT_EQ(CheckedCount(), 0);
    EXPECT_EQ(ClickChecks(), 2);
}

TEST_P(SelectAllTest, ClickOnTheTextOnlySelectsTheRow) {
    // Row 4 is not the row highlighted at the start, which is row 0 when there is no settings
    // file, so the highlight has to come from this click.
    ClickText(4);
    EXPECT_EQ(list_->HighlightedRow(), 4);
    EXPECT_EQ(CheckedCount(), 0);
    EXPECT_EQ(ClickChecks(), 0);
}

TEST_P(SelectAllTest, CheckMarkClickTogglesThatRowAndSelectsIt) {
    ClickCheckMark(5);
    EXPECT_TRUE(list_->IsChecked(5));
    EXPECT_EQ(list_->HighlightedRow(), 5);
    EXPECT_EQ(CheckedCount(), 1);
    EXPECT_EQ(ClickChecks(), 1);
}

TEST_P(SelectAllTest, SpaceTogglesTheSelectedRow) {
    // Selects the row through its text, which ticks nothing, so the first Space is also the first
    // toggle.
    ClickText(6);
    QTest::keyClick(list_, Qt::Key_Space);
    EXPECT_TRUE(list_->IsChecked(6));
    EXPECT_EQ(ClickChecks(), 1);
    QTest::keyClick(list_, Qt::Key_Space);
    EXPECT_FALSE(list_->IsChecked(6));
    EXPECT_EQ(ClickChecks(), 2);
}

TEST_P(SelectAllTest, SpaceOnTheBoxWorksLikeAClick) {
    box_->setFocus();
    QTest::keyClick(box_, Qt::Key_Space);
    EXPECT_TRUE(box_->isChecked());
    EXPECT_EQ(CheckedCount(), list_->count());
}

TEST_P(SelectAllTest, ChecksAndBoxStatesSetFromCodeRunNothingUnlessTheStateChanges) {
    // The ticked row 3 is the witness for the next step: had the box's handler run for the
    // unchanged state, it would have cleared the list.
    list_->SetChecked(3, true);
    EXPECT_EQ(ClickChecks(), 0);
    EXPECT_FALSE(box_->isChecked());

    // The same state: no handler, no focus move.
    box_->setChecked(false);
    EXPECT_TRUE(list_->IsChecked(3));
    EXPECT_NE(QApplication::focusWidget(), list_);

    // A new state runs the attached handler.
    box_->setChecked(true);
    EXPECT_EQ(CheckedCount(), list_->count());
    EXPECT_EQ(QApplication::focusWidget(), list_);

    // With its signals blocked, it runs nothing.
    {
        // The blocker lasts to the end of this block. The box is then unchecked beside a full
        // list, a mismatch that shows no handler ran.
        const QSignalBlocker quiet(box_);
        box_->setChecked(false);
    }
    EXPECT_EQ(CheckedCount(), list_->count());
    EXPECT_EQ(ClickChecks(), 0);
}

TEST_P(SelectAllTest, APressAnywhereInTheCheckColumnTogglesAndTheTextOnlyHighlights) {
    // The offsets are the four corners of a column 15 pixels wide, x from 0 to 14. An even number
    // of presses brings the row back to unticked, so it is the count of 4 that proves each corner
    // toggled.
    const QRect rowRect = RowRect(2);
    for (const QPoint offset : {QPoint(0, 0), QPoint(14, 0), QPoint(0, rowRect.height() - 1),
                                QPoint(14, rowRect.height() - 1)}) {
        QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, rowRect.topLeft() + offset);
    }
    EXPECT_FALSE(list_->IsChecked(2));  // four toggles
    EXPECT_EQ(ClickChecks(), 4);
    ClickCheckMark(2, 15);  // the first pixel past the column is the text's
    EXPECT_FALSE(list_->IsChecked(2));
    EXPECT_EQ(ClickChecks(), 4);
    EXPECT_EQ(list_->HighlightedRow(), 2);
}

TEST_P(SelectAllTest, OneRowStaysHighlightedWhateverTheUserPresses) {
    ClickText(3);
    // In a Qt item view Ctrl+click, like Ctrl+Space, can deselect the current row. Here neither
    // may, since Space would then have no highlighted row to act on.
    ClickText(3, Qt::ControlModifier);
    EXPECT_EQ(list_->HighlightedRow(), 3);
    QTest::keyClick(list_, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(list_->HighlightedRow(), 3);
    // Space still has its row to toggle.
    QTest::keyClick(list_, Qt::Key_Space);
    EXPECT_TRUE(list_->IsChecked(3));
    ClickText(5, Qt::ControlModifier);
    EXPECT_EQ(list_->HighlightedRow(), 5);
}

// How many pixels of the outline of `row`'s text part (past the check column) have the
// highlighted text's colour: the focus frame is drawn there.
int FramePixels(CheckList& list, int row) {
    const QImage image = list.viewport()->grab().toImage();
    const QRect panel = list.visualRect(list.model()->index(row, 0))
                            .adjusted(CheckList::kCheckColumnWidth, 0, 0, 0);
    const QColor frame = list.palette().color(QPalette::Active, QPalette::HighlightedText);
    // The grabbed image is in device pixels while the rectangle is in logical ones. At a ratio of
    // 2, the logical point (20, 10) is read at (40, 20).
    const qreal ratio = image.devicePixelRatio();
    int count = 0;
    auto look = [&](int x, int y) {
        count += image.pixelColor(QPoint(x, y) * ratio) == frame ? 1 : 0;
    };
    for (int x = panel.left(); x <= panel.right(); ++x) {
        look(x, panel.top());
        look(x, panel.bottom());
    }
    // Leaves out the first and last y, because the loop above has already counted the corners.
    for (int y = panel.top() + 1; y < panel.bottom(); ++y) {
        look(panel.left(), y);
        look(panel.right(), y);
    }
    return count;
}

// A keyboard user sees which list Space acts on: the list with the focus frames its current
// row; the other list shows its highlight alone.
TEST_P(SelectAllTest, TheListWithTheFocusFramesItsCurrentRow) {
    list_->HighlightRow(2);
    list_->setFocus();
    // Focus arrives through the window system and may lag behind setFocus, so the test waits for
    // it before looking at the pixels.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list_->hasFocus(); }, 2000));
    const QRect panel = RowRect(2).adjusted(CheckList::kCheckColumnWidth, 0, 0, 0);
    // A panel of 200 by 18 gives 436: at least 145 frame pixels are wanted with the focus and
    // fewer than 21 without it. The wide gap leaves room for a broken frame line and for stray
    // pixels of the same colour.
    const int outline = 2 * (panel.width() + panel.height());
    EXPECT_GE(FramePixels(*list_, 2), outline / 3);

    box_->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return box_->hasFocus(); }, 2000));
    EXPECT_EQ(list_->HighlightedRow(), 2);
    EXPECT_LT(FramePixels(*list_, 2), outline / 20);
}

// Runs every test of the suite once per list. The suffix comes from `name`, which must hold only
// characters that GoogleTest accepts in a test name.
INSTANTIATE_TEST_SUITE_P(
    BothLists, SelectAllTest,
    ::testing::Values(ListAndBox{"Categories", "categoryList", "selectAllCategories"},
                      ListAndBox{"Prefectures", "prefectureList", "selectAllPrefectures"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace kestrova::test
