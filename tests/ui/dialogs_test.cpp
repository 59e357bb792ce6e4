// The real message boxes: their icons, the question boxes answered with the keys a user presses,
// and the real save dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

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

// An "Error" box informs, as an information box does; a question asks. Each has the icon of its
// kind, and an OK box ends with its one button.
TEST(MessageBoxTest, EachStyleCarriesTheIconOfItsKind) {
    const struct {
        MessageStyle style;
        QMessageBox::Icon icon;
        int buttons;
    } cases[] = {
        {MessageStyle::Information, QMessageBox::Information, 1},
        {MessageStyle::Error, QMessageBox::Information, 1},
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

// The unreachable site's box: an information box whose second button is the way out.
TEST(MessageBoxTest, AnErrorWithAnActionInformsAndTellsWhichButtonWasPressed) {
    for (const bool act : {true, false}) {
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->icon(), QMessageBox::Information);
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Error"));
            auto* action = box->findChild<QPushButton*>(QStringLiteral("actionButton"));
            ASSERT_NE(action, nullptr);
            EXPECT_EQ(action->text(), Utf8("取得先の設定(&S)..."));
            EXPECT_NE(box->defaultButton(), action);
            if (act) {
                action->click();
            } else {
                QTest::keyClick(box, Qt::Key_Escape);
            }
        });
        QtDialogs dialogs;
        EXPECT_EQ(dialogs.ShowErrorWithAction(Utf8("サイトへのアクセスができませんでした。"),
                                              Utf8("取得先の設定(&S)...")),
                  act ? MessageAnswer::Yes : MessageAnswer::Ok);
    }
}

// The dialog 「取得先の設定」 opens on the values in force and gives back what was typed.
TEST(SiteDialogTest, TheFieldsStartFromTheValuesAndOkGivesWhatWasTyped) {
    for (const bool confirm : {true, false}) {
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), Utf8("取得先の設定"));
            auto* host = dialog->findChild<QLineEdit*>(QStringLiteral("hostField"));
            auto* proxy = dialog->findChild<QLineEdit*>(QStringLiteral("proxyField"));
            ASSERT_NE(host, nullptr);
            ASSERT_NE(proxy, nullptr);
            EXPECT_EQ(host->text(), Utf8("old.example.jp"));
            EXPECT_EQ(proxy->text(), QString());
            EXPECT_EQ(dialog->focusWidget(), host);
            QTest::keyClicks(host, QStringLiteral("http://directory.example.jp/ "));
            QTest::keyClick(dialog, confirm ? Qt::Key_Return : Qt::Key_Escape);
        });
        QtDialogs dialogs;
        const std::optional<SiteDialogValues> values = dialogs.AskSiteSettings(
            {Utf8("old.example.jp"), QString()}, {Utf8("127.0.0.1:8470"), Utf8("/x/tvr.ini")});
        ASSERT_EQ(values.has_value(), confirm);
        if (confirm) {
            EXPECT_EQ(values->host, Utf8("http://directory.example.jp/"));
            EXPECT_EQ(values->proxy, QString());
        }
    }
}

SaveDialogSettings TwoKindsOfFile() {
    SaveDialogSettings settings;
    settings.title = Utf8("取得情報の保存先を指定してください");
    settings.filters = {Utf8("CSVファイル (*.csv)"), Utf8("Excelブック (*.xlsx)")};
    settings.suffixes = {QStringLiteral("csv"), QStringLiteral("xlsx")};
    return settings;
}

// What the user does in the save dialog and sees of it.
struct SaveDialogUse {
    int filterDown = 0;              // Down presses on the file type box
    QString typed;                   // empty: the proposed name is kept
    QString nameShown;               // the name in the dialog once the filter is chosen
    std::vector<QString> questions;  // the replace questions asked, each answered Yes
};

// Opens the real save dialog in `folder` and acts as `use` says; a dialog still open after five
// seconds is cancelled so that a broken rule fails the test instead of hanging it.
std::optional<SaveDialogAnswer> UseSaveDialog(const SaveDialogSettings& settings,
                                              const QString& folder, SaveDialogUse& use) {
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(name, nullptr);
        ASSERT_NE(types, nullptr);
        for (int i = 0; i < use.filterDown; ++i)
            QTest::keyClick(types, Qt::Key_Down);
        use.nameShown = name->text();
        if (!use.typed.isEmpty())
            name->setText(use.typed);
        // The replace question opens inside the Return press; it is answered from a timer.
        const std::function<void()> answerQuestions = [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                use.questions.push_back(box->text());
                box->button(QMessageBox::Yes)->click();
            }
        };
        QTimer::singleShot(100, answerQuestions);
        QTest::keyClick(name, Qt::Key_Return);
    });
    QTimer::singleShot(5000, [] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            ADD_FAILURE() << "the save dialog was still open";
            dialog->reject();
        }
    });
    QtDialogs dialogs;
    return dialogs.AskSaveFileName(settings, folder + Utf8("/保険代理店一覧.csv"));
}

// The dialog adds the chosen kind's suffix before it asks whether to replace a file, so a name
// typed without it never replaces a file unasked.
TEST(SaveDialogTest, TheSuffixIsAddedBeforeTheReplaceQuestion) {
    const struct {
        const char* existing;
        int filterDown;
        const char* typed;
        const char* chosen;
        int filter;
        bool asked;
    } cases[] = {
        {"list.csv", 0, "list", "list.csv", 0, true},
        {"list.csv", 0, "list.csv", "list.csv", 0, true},
        {"list.xlsx", 1, "list", "list.xlsx", 1, true},
        {"list.xlsx", 1, "list.xlsx", "list.xlsx", 1, true},
        {"list.xlsx", 0, "list.xlsx", "list.xlsx", 0, true},  // the typed suffix decides
        {"list.csv", 0, "list.txt", "list.txt.csv", 0, false},
        {"list.csv", 1, "", "保険代理店一覧.xlsx", 1, false},  // the name follows the filter
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.typed << " with filter " << c.filter);
        const TempFolder folder;
        WriteFileBytes(folder / c.existing, "old");
        const QString path = QStringFromPath(folder.Path());
        SaveDialogUse use{c.filterDown, Utf8(c.typed), {}, {}};
        const std::optional<SaveDialogAnswer> answer = UseSaveDialog(TwoKindsOfFile(), path, use);
        ASSERT_TRUE(answer);
        EXPECT_EQ(QDir::cleanPath(answer->path).toStdString(),
                  QDir::cleanPath(path + QLatin1Char('/') + Utf8(c.chosen)).toStdString());
        EXPECT_EQ(answer->filter, c.filter);
        EXPECT_EQ(use.nameShown.toStdString(),
                  c.filter == 1 ? "保険代理店一覧.xlsx" : "保険代理店一覧.csv");
        ASSERT_EQ(use.questions.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_TRUE(use.questions[0].contains(Utf8(c.chosen)))
                << use.questions[0].toStdString();
        }
    }
}

}  // namespace
}  // namespace kestrova::test
