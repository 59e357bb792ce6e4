// The select-all boxes and their lists keep in step, and only the user's own toggles count.
#include <QScrollBar>

#include "window_fixture.h"

namespace kestrova::test {
namespace {

struct ListAndBox {
    const char* name;
    std::unique_ptr<TCheckListBox> TFrmMain::*list;
    std::unique_ptr<TCheckBox> TFrmMain::*box;
};

void PrintTo(const ListAndBox& pair, std::ostream* out) {
    *out << pair.name;
}

class SelectAllTest : public WindowTest, public ::testing::WithParamInterface<ListAndBox> {
  protected:
    void SetUp() override {
        TFrmMain& window = ShownWindow();
        list_ = (window.*GetParam().list).get();
        box_ = (window.*GetParam().box).get();
        // Count the window's check-click handler runs without replacing it.
        std::function<void()> handler = list_->OnClickCheck;
        list_->OnClickCheck = [this, handler] {
            ++clickChecks_;
            handler();
        };
    }

    void ClickCheckMark(int row) {
        list_->scrollToItem(list_->item(row));
        QTest::mouseClick(list_->viewport(), Qt::LeftButton, {},
                          list_->CheckMarkRect(row).center());
    }
    void ClickText(int row) {
        list_->scrollToItem(list_->item(row));
        const QRect rowRect = list_->visualRect(list_->model()->index(row, 0));
        QTest::mouseClick(list_->viewport(), Qt::LeftButton, {},
                          QPoint(rowRect.right() - 4, rowRect.center().y()));
    }
    int CheckedCount() const {
        int count = 0;
        for (int row = 0; row < list_->Count(); ++row) {
            count += list_->Checked(row) ? 1 : 0;
        }
        return count;
    }

    TCheckListBox* list_ = nullptr;
    TCheckBox* box_ = nullptr;
    int clickChecks_ = 0;
};

TEST_P(SelectAllTest, BoxClickTicksAndUnticksTheWholeListAndFocusesIt) {
    ClickCheckMark(1);
    ASSERT_EQ(CheckedCount(), 1);
    QTest::mouseClick(box_, Qt::LeftButton);
    EXPECT_TRUE(box_->isChecked());
    EXPECT_EQ(CheckedCount(), list_->Count());
    EXPECT_EQ(QApplication::focusWidget(), list_);
    QTest::mouseClick(box_, Qt::LeftButton);
    EXPECT_FALSE(box_->isChecked());
    EXPECT_EQ(CheckedCount(), 0);
    EXPECT_EQ(clickChecks_, 1);  // the list-wide update is no user toggle
}

TEST_P(SelectAllTest, TickingTheLastItemByHandChecksTheBoxAndUntickingOneClearsIt) {
    for (int row = 0; row < list_->Count() - 1; ++row) {
        list_->SetChecked(row, true);
    }
    ClickCheckMark(list_->Count() - 1);
    EXPECT_TRUE(box_->isChecked());
    EXPECT_EQ(CheckedCount(), list_->Count());

    ClickCheckMark(2);
    EXPECT_FALSE(box_->isChecked());
    EXPECT_EQ(CheckedCount(), list_->Count() - 1);
    EXPECT_FALSE(list_->Checked(2));
    EXPECT_EQ(clickChecks_, 2);
}

TEST_P(SelectAllTest, TogglesThatLeaveTheListIncompleteLeaveTheBoxAlone) {
    ClickCheckMark(0);
    ClickCheckMark(0);
    EXPECT_FALSE(box_->isChecked());
    EXPECT_EQ(CheckedCount(), 0);
    EXPECT_EQ(clickChecks_, 2);
}

TEST_P(SelectAllTest, ClickOnTheTextOnlySelectsTheRow) {
    ClickText(4);
    EXPECT_EQ(list_->SelectedRow(), 4);
    EXPECT_EQ(CheckedCount(), 0);
    EXPECT_EQ(clickChecks_, 0);
}

TEST_P(SelectAllTest, CheckMarkClickTogglesThatRowAndSelectsIt) {
    ClickCheckMark(5);
    EXPECT_TRUE(list_->Checked(5));
    EXPECT_EQ(list_->SelectedRow(), 5);
    EXPECT_EQ(CheckedCount(), 1);
    EXPECT_EQ(clickChecks_, 1);
}

TEST_P(SelectAllTest, SpaceTogglesTheSelectedRow) {
    ClickText(6);
    QTest::keyClick(list_, Qt::Key_Space);
    EXPECT_TRUE(list_->Checked(6));
    EXPECT_EQ(clickChecks_, 1);
    QTest::keyClick(list_, Qt::Key_Space);
    EXPECT_FALSE(list_->Checked(6));
    EXPECT_EQ(clickChecks_, 2);
}

TEST_P(SelectAllTest, SpaceOnTheBoxWorksLikeAClick) {
    box_->setFocus();
    QTest::keyClick(box_, Qt::Key_Space);
    EXPECT_TRUE(box_->isChecked());
    EXPECT_EQ(CheckedCount(), list_->Count());
}

TEST_P(SelectAllTest, ChecksAndBoxStatesSetFromCodeRunNothingUnlessTheStateChanges) {
    list_->SetChecked(3, true);
    EXPECT_EQ(clickChecks_, 0);
    EXPECT_FALSE(box_->isChecked());

    // The same state: no handler, no focus move.
    box_->setChecked(false);
    EXPECT_TRUE(list_->Checked(3));
    EXPECT_NE(QApplication::focusWidget(), list_);

    // A new state runs the attached handler.
    box_->setChecked(true);
    EXPECT_EQ(CheckedCount(), list_->Count());
    EXPECT_EQ(QApplication::focusWidget(), list_);

    // Detached, it runs nothing.
    const std::function<void()> handler = box_->OnClick;
    box_->OnClick = nullptr;
    box_->setChecked(false);
    box_->OnClick = handler;
    EXPECT_EQ(CheckedCount(), list_->Count());
    EXPECT_EQ(clickChecks_, 0);
}

INSTANTIATE_TEST_SUITE_P(
    BothLists, SelectAllTest,
    ::testing::Values(ListAndBox{"Categories", &TFrmMain::lstCtgr, &TFrmMain::chkCtgr},
                      ListAndBox{"Prefectures", &TFrmMain::lstArea, &TFrmMain::chkArea}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace kestrova::test
