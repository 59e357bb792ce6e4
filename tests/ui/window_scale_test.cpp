// The window at the scale the program runs at (QT_SCALE_FACTOR: 1, 1.25 or 1.5, as Windows'
// 100 %, 125 % and 150 %): the layout keeps its 96-DPI positions in device-independent pixels,
// and no control's text is cut off: each one's text fits the room its style gives it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QPushButton>
#include <QStyleOptionButton>
#include <cmath>
#include <string>

#include "ui/form_style.h"
#include "window_fixture.h"

namespace kestrova::test {
namespace {

using WindowScaleTest = WindowTest;

// The room a button's or a check box's text gets, against the text's own size.
void ExpectTextFits(const QAbstractButton& button, QStyle::SubElement contents) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    const QRect room = button.style()->subElementRect(contents, &option, &button);
    const QFontMetrics metrics(button.font());
    const QSize text = metrics.size(Qt::TextShowMnemonic, button.text());
    const std::string name = button.objectName().toStdString();
    EXPECT_GE(room.width(), text.width()) << name;
    EXPECT_GE(room.height(), text.height()) << name;
    EXPECT_TRUE(button.rect().contains(room)) << name;
}

// Every row shows its check column and its whole text, and the rows a list shows without
// scrolling (all 9 categories, 14 prefectures) fit in it.
void ExpectRowsFit(CheckList& list, int rowsShown) {
    const QFontMetrics metrics(list.font());
    const int viewport = list.viewport()->width();
    for (int row = 0; row < list.count(); ++row) {
        const QRect rect = list.visualItemRect(list.item(row));
        const int needed =
            CheckList::kCheckColumnWidth + metrics.horizontalAdvance(list.ItemText(row));
        EXPECT_LE(needed, std::min(rect.width(), viewport)) << list.ItemText(row).toStdString();
        EXPECT_GE(rect.height(), metrics.height()) << list.ItemText(row).toStdString();
    }
    EXPECT_LE(list.visualItemRect(list.item(rowsShown - 1)).bottom(), list.viewport()->height())
        << list.objectName().toStdString();
}

TEST_F(WindowScaleTest, TheLayoutKeepsItsPositionsAndNoTextIsCutOff) {
    const double scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                             ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                             : 1.0;
    MainWindow& window = ShownWindow();
    EXPECT_DOUBLE_EQ(window.devicePixelRatioF(), scale);
    EXPECT_EQ(window.size(), QSize(form::kClientWidth, form::kClientHeight));
    EXPECT_EQ(window.grab().size(),
              QSize(static_cast<int>(std::lround(form::kClientWidth * scale)),
                    static_cast<int>(std::lround(form::kClientHeight * scale))));
    EXPECT_EQ(StartButton().geometry(), form::kStartButton);
    EXPECT_EQ(CancelButton().geometry(), form::kCancelButton);
    EXPECT_EQ(CategoryBox().geometry(), form::kSelectAllCategories);
    EXPECT_EQ(PrefectureBox().geometry(), form::kSelectAllPrefectures);
    EXPECT_EQ(Categories().geometry(), form::kCategoryList);
    EXPECT_EQ(Prefectures().geometry(), form::kPrefectureList);
    EXPECT_EQ(Progress().geometry(), form::kProgressBar);

    ExpectTextFits(StartButton(), QStyle::SE_PushButtonContents);
    ExpectTextFits(CancelButton(), QStyle::SE_PushButtonContents);
    ExpectTextFits(CategoryBox(), QStyle::SE_CheckBoxContents);
    ExpectTextFits(PrefectureBox(), QStyle::SE_CheckBoxContents);
    ExpectRowsFit(Categories(), 9);
    ExpectRowsFit(Prefectures(), 14);

    // The longest status line a run shows keeps its right edge and its whole height.
    Status().SetText(QString::fromUtf8("神奈川県 - 指定提携・整備修理工場 取得中 9999/9999件"));
    const QFontMetrics metrics(Status().font());
    EXPECT_EQ(Status().geometry().right() + 1, form::kStatusRight);
    EXPECT_GE(Status().width(), metrics.horizontalAdvance(Status().text()));
    EXPECT_GE(Status().height(), metrics.ascent() + metrics.descent()) << "status line";
    EXPECT_LE(Status().geometry().bottom(), Progress().geometry().top());
}

}  // namespace
}  // namespace kestrova::test
