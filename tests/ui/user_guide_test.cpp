// F1 in the window: the user guide of the user's language, found beside the program, handed to
// the desktop; a clear message when it is missing or nothing can show it.
#include <QDir>
#include <QLocale>
#include <QTest>
#include <string>
#include <vector>

#include "ui/path_qstring.h"
#include "window_fixture.h"

namespace kestrova::test {
namespace {

// The user's language for one test, the default given back after it.
class ScopedLocale {
  public:
    explicit ScopedLocale(QLocale::Language language) { QLocale::setDefault(QLocale(language)); }
    ~ScopedLocale() { QLocale::setDefault(saved_); }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

  private:
    const QLocale saved_;
};

struct GuideCase {
    const char* name;
    QLocale::Language language;
    std::vector<const char*> pages;  // the pages in the program folder's doc/
    bool desktopOpens;
    const char* opened;   // the page handed to the desktop, or nullptr
    const char* message;  // the start of the error box shown, or nullptr
};

class UserGuideTest : public WindowTest, public ::testing::WithParamInterface<GuideCase> {};

TEST_P(UserGuideTest, F1OpensTheGuideOfTheUsersLanguageOrSaysWhy) {
    const GuideCase& guide = GetParam();
    const ScopedLocale locale(guide.language);
    std::filesystem::create_directory(Folder() / "doc");
    for (const char* page : guide.pages) {
        WriteFileBytes(Folder() / "doc" / page, "<!DOCTYPE html>");
    }
    dialogs_.opens = guide.desktopOpens;
    MainWindow& window = ShownWindow();

    // Pressed where the keyboard is: in a list, as a user reading it would.
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr ? focus : &window, Qt::Key_F1);

    if (guide.opened != nullptr) {
        ASSERT_EQ(dialogs_.opened.size(), 1U);
        EXPECT_EQ(PathFromQString(dialogs_.opened.front()), Folder() / "doc" / guide.opened);
    } else {
        EXPECT_TRUE(dialogs_.opened.empty());
    }
    if (guide.message != nullptr) {
        ASSERT_EQ(dialogs_.messages.size(), 1U);
        const AskedMessage& box = dialogs_.messages.front();
        EXPECT_TRUE(box.text.startsWith(QString::fromUtf8(guide.message)))
            << box.text.toStdString();
        EXPECT_EQ(box.style, MessageStyle::Error);
        // It names the file it looked for, where the user can find it.
        EXPECT_TRUE(box.text.contains(QDir::toNativeSeparators(QStringFromPath(Folder() / "doc"))))
            << box.text.toStdString();
    } else {
        EXPECT_TRUE(dialogs_.messages.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Languages, UserGuideTest,
    ::testing::Values(
        GuideCase{"Japanese",
                  QLocale::Japanese,
                  {"guide.ja.html", "guide.en.html"},
                  true,
                  "guide.ja.html",
                  nullptr},
        GuideCase{"English",
                  QLocale::English,
                  {"guide.ja.html", "guide.en.html"},
                  true,
                  "guide.en.html",
                  nullptr},
        // Every other language reads the Japanese guide, as the window speaks Japanese.
        GuideCase{"German",
                  QLocale::German,
                  {"guide.ja.html", "guide.en.html"},
                  true,
                  "guide.ja.html",
                  nullptr},
        // No falling back to the other language's page: the message names the missing one.
        GuideCase{"EnglishMissing",
                  QLocale::English,
                  {"guide.ja.html"},
                  true,
                  nullptr,
                  "利用ガイドが見つかりません。"},
        GuideCase{
            "NoDocFolder", QLocale::Japanese, {}, true, nullptr, "利用ガイドが見つかりません。"},
        GuideCase{"NoBrowser",
                  QLocale::Japanese,
                  {"guide.ja.html"},
                  false,
                  "guide.ja.html",
                  "利用ガイドを開くことができませんでした。"}),
    [](const ::testing::TestParamInfo<GuideCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace kestrova::test
