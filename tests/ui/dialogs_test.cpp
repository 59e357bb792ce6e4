// The real message boxes: their icons, and the question boxes answered with the keys a user
// presses.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "ui/dialogs.h"

namespace kestrova::test {
namespace {

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// Asks a question and lets `user` act on the open box; a box still open after five seconds is
// answered No so that a broken rule fails the test instead of hanging it.
MessageAnswer Ask(MessageStyle style, const std::function<void(QMessageBox&)>& user) {
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        user(*box);
    });
    QTimer::singleShot(5000, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ADD_FAILURE() << "the question was still open";
            box->findChild<QPushButton*>(QStringLiteral("noButton"))->click();
        }
    });
    QtDialogs dialogs;
    return dialogs.ShowMessage(Utf8("取得処理を中断します。\nよろしいですか？"), Utf8("中断確認"),
                               style);
}

TEST(QuestionBoxTest, ButtonsReadYesAndNoWithTheirAccessKeysAndTheDefaultFollowsTheStyle) {
    for (const MessageStyle style : {MessageStyle::Question, MessageStyle::QuestionNoDefault}) {
        Ask(style, [&](QMessageBox& box) {
            auto* yes = box.findChild<QPushButton*>(QStringLiteral("yesButton"));
            auto* no = box.findChild<QPushButton*>(QStringLiteral("noButton"));
            ASSERT_NE(yes, nullptr);
            ASSERT_NE(no, nullptr);
            EXPECT_EQ(yes->text(), Utf8("はい(&Y)"));
            EXPECT_EQ(no->text(), Utf8("いいえ(&N)"));
            EXPECT_EQ(box.defaultButton(), style == MessageStyle::Question ? yes : no);
            no->click();
        });
    }
}

TEST(QuestionBoxTest, YAndNAnswerAndNeitherEscapeNorTheCloseButtonDoes) {
    EXPECT_EQ(Ask(MessageStyle::QuestionNoDefault,
                  [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Y); }),
              MessageAnswer::Yes);
    EXPECT_EQ(
        Ask(MessageStyle::Question, [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_N); }),
        MessageAnswer::No);
    EXPECT_EQ(Ask(MessageStyle::QuestionNoDefault,
                  [](QMessageBox& box) {
                      QTest::keyClick(&box, Qt::Key_Escape);
                      EXPECT_TRUE(box.isVisible());
                      EXPECT_FALSE(box.close());
                      EXPECT_TRUE(box.isVisible());
                      QTest::keyClick(&box, Qt::Key_Y);
                  }),
              MessageAnswer::Yes);
}

// An "Error" box warns; an information box informs; a question asks. Each has the icon of its
// kind, and an OK box ends with its one button.
TEST(MessageBoxTest, EachStyleCarriesTheIconOfItsKind) {
    const struct {
        MessageStyle style;
        QMessageBox::Icon icon;
        int buttons;
    } cases[] = {
        {MessageStyle::Information, QMessageBox::Information, 1},
        {MessageStyle::Error, QMessageBox::Warning, 1},
        {MessageStyle::Question, QMessageBox::Question, 2},
        {MessageStyle::QuestionNoDefault, QMessageBox::Question, 2},
    };
    for (const auto& c : cases) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seen = true;
            EXPECT_EQ(box->icon(), c.icon);
            EXPECT_FALSE(box->iconPixmap().isNull());
            EXPECT_EQ(box->buttons().size(), c.buttons);
            box->buttons().constLast()->click();
        });
        QtDialogs dialogs;
        dialogs.ShowMessage(Utf8("分類は1つ以上を選択してください。"), Utf8("Error"), c.style);
        EXPECT_TRUE(seen);
    }
}

}  // namespace
}  // namespace kestrova::test
