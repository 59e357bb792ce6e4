// The main window as the user first sees it: geometry, texts, fonts, states, focus.
#include <QFontInfo>
#include <QProgressBar>
#include <QScrollBar>
#include <algorithm>
#include <vector>

#include "site/item_lists.h"
#include "taskbar/taskbar_progress.h"
#include "window_fixture.h"

namespace kestrova::test {
namespace {

// Checks the main window as shown before any run, and that Alt+R reaches the start button. Each
// test calls ShownWindow() first, then reads the controls through the fixture's accessors and
// compares them with literal pixels, texts and flags. Those numbers depend on each other across
// tests: the list heights in the geometry table are whole 16-pixel rows plus the frame, and the
// status line ends at x 316, where the prefecture list (196 + 120) ends too. A change to one size
// therefore usually needs its partners changed as well.
QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

using WindowLayoutTest = WindowTest;

TEST_F(WindowLayoutTest, WindowIsAFixedDialogFaceOfTheLayoutSize) {
    MainWindow& window = ShownWindow();
    EXPECT_EQ(window.windowTitle(), Utf8("Kestrova"));
    EXPECT_EQ(window.size(), QSize(324, 288));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(window.palette().color(QPalette::Window), window.palette().color(QPalette::Button));
    EXPECT_TRUE(window.autoFillBackground());
}

// The packaged icon, compiled in: its teal ground left of the list marks.
TEST_F(WindowLayoutTest, TheWindowCarriesTheProgramsOwnIcon) {
    MainWindow& window = ShownWindow();
    // On a scaled screen the pixmap may hold more pixels than the 32 x 32 asked for, so the sample
    // point below is multiplied by the device pixel ratio: at ratio 2, (2, 16) becomes (4, 32).
    const QImage icon = window.windowIcon().pixmap(QSize(32, 32)).toImage();
    ASSERT_FALSE(icon.isNull()) << "no icon compiled in";
    EXPECT_EQ(icon.pixelColor(QPoint(2, 16) * icon.devicePixelRatio()), QColor(0x1f, 0x5f, 0x6b));
}

TEST_F(WindowLayoutTest, EveryControlHasItsPlaceTextAndInitialState) {
    ShownWindow();
    struct Expected {
        QWidget* control;
        QRect geometry;
        QString text;
        bool enabled;
    };
    // Each rectangle is x, y, width, height within the parent. The progress bar's 272 + 16 ends
    // exactly at the window's height of 288, and its width is the window's 324.
    const std::vector<Expected> table = {
        {&StartButton(), {8, 184, 180, 32}, Utf8("取得開始 (&R)"), true},
        {&CancelButton(), {8, 218, 180, 32}, Utf8("キャンセル (&C)"), false},
        {&CategoryBox(), {11, 8, 90, 17}, Utf8(" 分類選択 : "), true},
        {&PrefectureBox(), {199, 8, 110, 17}, Utf8(" 都道府県選択 :"), true},
        {&Categories(), {8, 28, 180, 148}, {}, true},
        {&Prefectures(), {196, 28, 120, 228}, {}, true},
        {&Progress(), {0, 272, 324, 16}, {}, true},
    };
    for (const Expected& expected : table) {
        SCOPED_TRACE(expected.text.toStdString());
        EXPECT_EQ(expected.control->geometry(), expected.geometry);
        EXPECT_EQ(expected.control->isEnabled(), expected.enabled);
        EXPECT_TRUE(expected.control->isVisible());
        // The cast gives null for a control that is not a button, so the empty texts of the lists
        // and the progress bar are never compared.
        if (auto* button = qobject_cast<QAbstractButton*>(expected.control)) {
            EXPECT_EQ(button->text(), expected.text);
            EXPECT_FALSE(button->isChecked());
        }
    }
    EXPECT_EQ(Progress().minimum(), 0);
    EXPECT_EQ(Progress().maximum(), 100);
    EXPECT_EQ(Progress().value(), 0);
    EXPECT_FALSE(Progress().isTextVisible());
    // Without a focus policy the bar also stays out of the tab order checked further down.
    EXPECT_EQ(Progress().focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(Controller().state(), RunController::State::Idle);
    EXPECT_EQ(Ends(), 0);
    EXPECT_TRUE(dialogs_.proposedNames.empty());
    EXPECT_FALSE(TaskbarProgress().IsAvailable());  // no session bus in this test
}

TEST_F(WindowLayoutTest, StatusLineKeepsItsRightEdgeAndGrowsToTheLeft) {
    ShownWindow();
    StatusLabel& status = Status();
    // Two ideographic spaces, so the idle line looks blank but still has a width.
    const QString idle = Utf8("\u3000\u3000");
    EXPECT_EQ(status.text(), idle);
    // The texts go from short to long and end with an empty one, so the label has to shrink again
    // as well as grow.
    for (const QString& text :
         {idle, Utf8("北海道 - 代理店 取得中 2/5件"),
          Utf8("ページ情報取得中です。しばらくお待ちください。"), QString()}) {
        status.SetText(text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(status.text(), text);
        // The left edge follows from the width: a text 100 pixels wide starts at x 216, and the
        // empty one has width 0 and sits at x 316.
        EXPECT_EQ(status.x() + status.width(), 316);
        EXPECT_EQ(status.y(), 259);
        // 12 high, or the face's own height where that is more (its descenders stay whole).
        EXPECT_EQ(status.height(), std::max(12, status.fontMetrics().height()));
        EXPECT_EQ(status.width(), status.fontMetrics().horizontalAdvance(text));
    }
    EXPECT_TRUE(status.alignment() & Qt::AlignRight);
}

TEST_F(WindowLayoutTest, JapaneseGothicFaceAtTheLayoutsPixelHeights) {
    MainWindow& window = ShownWindow();
    const QStringList gothicFaces = {Utf8("ＭＳ Ｐゴシック"), Utf8("IPAPGothic"),
                                     Utf8("Noto Sans CJK JP")};
    // The comparison includes the order, which is the order of preference when the first face is
    // not installed.
    EXPECT_EQ(window.font().families(), gothicFaces);
    struct Expected {
        QWidget* control;
        int pixels;
    };
    for (const Expected& expected :
         {Expected{&StartButton(), 12}, Expected{&PrefectureBox(), 12}, Expected{&Status(), 12},
          Expected{&Categories(), 13}, Expected{&Prefectures(), 13}}) {
        // QFontInfo reports the face and size really in use, while the QFont holds just what was
        // asked for. One of the three faces must therefore be installed where this test runs.
        const QFontInfo used(expected.control->font());
        EXPECT_TRUE(gothicFaces.contains(used.family())) << used.family().toStdString();
        EXPECT_EQ(used.pixelSize(), expected.pixels);
    }
}

TEST_F(WindowLayoutTest, ListsHoldTheirItemsInSixteenPixelRows) {
    ShownWindow();
    struct Expected {
        CheckList* list;
        std::vector<std::string_view> items;
        int visibleRows;
        bool scrolls;
    };
    const std::vector<Expected> table = {
        {&Categories(), {kCategoryItems.begin(), kCategoryItems.end()}, 9, false},
        {&Prefectures(), {kPrefectureItems.begin(), kPrefectureItems.end()}, 14, true},
    };
    for (const Expected& expected : table) {
        CheckList& list = *expected.list;
        // A wrong count has to end the test here, because the loop below uses the row number to
        // index the expected items.
        ASSERT_EQ(list.count(), static_cast<int>(expected.items.size()));
        for (int row = 0; row < list.count(); ++row) {
            EXPECT_EQ(list.ItemText(row),
                      QString::fromUtf8(expected.items[row].data(),
                                        static_cast<qsizetype>(expected.items[row].size())));
            EXPECT_FALSE(list.IsChecked(row));
        }
        // A sunken two-pixel border round rows that fill the inside exactly.
        EXPECT_EQ(list.frameWidth(), 2);
        // 9 rows give 144 pixels and 14 give 224; with the 2-pixel frame above and below, these
        // are the list heights 148 and 228 of the geometry table.
        EXPECT_EQ(list.viewport()->height(), expected.visibleRows * 16);
        // Rows count from 0, so the ninth is row 8 and covers pixels 128 to 143. QRect::bottom()
        // is the last pixel inside the rectangle, hence the height minus 1 below.
        const QRect lastVisible = list.visualRect(list.model()->index(expected.visibleRows - 1, 0));
        EXPECT_EQ(lastVisible.height(), 16);
        EXPECT_EQ(lastVisible.bottom(), list.viewport()->height() - 1);
        EXPECT_EQ(list.verticalScrollBar()->isVisible(), expected.scrolls);
        EXPECT_FALSE(list.horizontalScrollBar()->isVisible());
        EXPECT_EQ(list.selectionMode(), QAbstractItemView::SingleSelection);
        EXPECT_FALSE(list.testAttribute(Qt::WA_InputMethodEnabled));
    }
}

TEST_F(WindowLayoutTest, TabOrderStartsAtTheCategoryBox) {
    ShownWindow();
    // Qt reports a focus widget only while one of the program's windows is active, so this also
    // needs the shown window to have been activated.
    EXPECT_EQ(QApplication::focusWidget(), &CategoryBox());
    std::vector<QWidget*> order;
    QWidget* next = &CategoryBox();
    // The focus chain is a ring through the window's widgets, so the walk ends on returning to its
    // start. The test comes after the body because the walk begins at that same widget.
    do {
        // The ring also holds widgets that Tab does not stop at, and they are left out here. The
        // policy says nothing about being enabled, so the cancel button counts although it starts
        // disabled.
        if (next->focusPolicy() & Qt::TabFocus) {
            order.push_back(next);
        }
        next = next->nextInFocusChain();
    } while (next != &CategoryBox());
    const std::vector<QWidget*> expected = {&CategoryBox(), &Categories(),   &PrefectureBox(),
                                            &StartButton(), &CancelButton(), &Prefectures()};
    EXPECT_EQ(order, expected);
}

TEST_F(WindowLayoutTest, AltRPressesTheStartButton) {
    MainWindow& window = ShownWindow();
    // An access key clicks its button after a short press animation; with nothing ticked the
    // start asks for a category.
    QTest::keyClick(&window, Qt::Key_R, Qt::AltModifier);
    // qWaitFor keeps handling events until the message arrives or 2 s pass; a plain check right
    // after the key could run before the animated click has happened.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialogs_.messages.size() == 1; }, 2000));
}

}  // namespace
}  // namespace kestrova::test
