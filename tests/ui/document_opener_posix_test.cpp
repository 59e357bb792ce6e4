// The real opener on Linux: xdg-open with no program for the file reports it only by its exit
// status, and the window must still hear of it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"
#include "ui/document_opener.h"
#include "ui/path_qstring.h"

namespace kestrova::test {
namespace {

struct OpenerCase {
    const char* name;
    bool openerOnPath;    // xdg-open can be found
    const char* browser;  // BROWSER: the program xdg-open falls back to, "" for none
    bool failed;
};

TEST(DocumentOpenerTest, ADesktopWithNoProgramForTheFileIsTold) {
    const OpenerCase cases[] = {
        {"no program for the file", true, "", true},
        {"a program found", true, "true", false},
        {"no opener at all", false, "", true},
    };
    for (const OpenerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A desktop that knows no program: empty data and configuration folders, no session.
        const TempFolder home;
        WriteFileBytes(home.Path() / "list.csv", "\"a\"\r\n");
        std::vector<std::unique_ptr<ScopedEnv>> env;
        for (const char* name :
             {"HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"}) {
            env.push_back(std::make_unique<ScopedEnv>(name, home.Path().string()));
        }
        for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                 "GNOME_DESKTOP_SESSION_ID", "DISPLAY", "WAYLAND_DISPLAY"}) {
            env.push_back(std::make_unique<ScopedEnv>(name, ""));
        }
        env.push_back(std::make_unique<ScopedEnv>("BROWSER", c.browser));
        env.push_back(std::make_unique<ScopedEnv>(
            "PATH", c.openerOnPath ? "/usr/bin:/bin" : home.Path().string()));
        if (c.openerOnPath && !std::filesystem::exists("/usr/bin/xdg-open")) {
            GTEST_SKIP() << "xdg-open (xdg-utils) is not installed";
        }

        QObject window;
        int told = 0;
        OpenInDesktop(QStringFromPath(home.Path() / "list.csv"), &window, [&] { ++told; });
        if (c.failed) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return told > 0; }, 10000));
        } else {
            // The opener has had its time: its children have ended and told nothing.
            QTest::qWait(1500);
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(told, c.failed ? 1 : 0);
    }
}

}  // namespace
}  // namespace kestrova::test
