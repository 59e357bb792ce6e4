// The real message boxes: their icons, and the question boxes answered with the keys a user
// presses.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "common/path_text.h"
#include "tests/support/temp_folder.h"
#include "ui/dialogs.h"
#include "ui/path_qstring.h"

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

// The save dialog opens in the current folder with the proposed name in its name field, ready to
// be typed over, and gives the chosen file's whole path (in a Japanese-named folder too).
TEST(SaveDialogTest, ProposesTheNameAndGivesTheChosenPath) {
    TempFolder temp;
    const std::filesystem::path folder = temp.Path() / PathFromText("出力 先");
    std::filesystem::create_directory(folder);
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QStringFromPath(folder)));
    QString proposed;
    // Read once the dialog has settled: its folder is listed in the background.
    QTimer::singleShot(1000, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        proposed = name->text();
        name->setText(Utf8("一覧"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    QTimer::singleShot(5000, [] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            ADD_FAILURE() << "the save dialog was still open";
            dialog->close();
        }
    });
    QtDialogs dialogs;
    const std::optional<QString> chosen = dialogs.AskSaveFileName(
        {Utf8("保存先"), Utf8("CSVファイル (*.csv)"), true, true}, Utf8("保険代理店一覧.csv"));
    QDir::setCurrent(saved);
    EXPECT_EQ(proposed, Utf8("保険代理店一覧.csv"));
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(PathFromQString(*chosen), folder / PathFromText("一覧"));
}

}  // namespace
}  // namespace kestrova::test
