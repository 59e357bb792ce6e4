// A fresh main window in a private program folder, and its controls found by object name.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "common/path_text.h"
#include "scripted_dialogs.h"
#include "settings/resolved_settings.h"
#include "tests/support/temp_folder.h"
#include "ui/check_list.h"
#include "ui/main_window.h"
#include "ui/run_controller.h"
#include "ui/status_label.h"

namespace kestrova::test {

// "1" or "0" per item, in list order.
inline std::string Checks(const CheckList& list) {
    std::string text;
    for (int row = 0; row < list.count(); ++row) {
        text += list.IsChecked(row) ? '1' : '0';
    }
    return text;
}

class WindowTest : public ::testing::Test {
  protected:
    // The program folder: a Japanese name with a space, as users' folders have.
    std::filesystem::path Folder() const { return programFolder_; }
    std::filesystem::path SettingsFile() const { return Folder() / "tvr.ini"; }

    void WriteSettings(const std::string& bytes) const { WriteFileBytes(SettingsFile(), bytes); }
    std::string ReadSettings() const { return ReadFileBytes(SettingsFile()); }

    MainWindow& Window() {
        if (!window_) {
            // Resolved as the program does at start-up, with `engine_`'s site as the default.
            window_ = std::make_unique<MainWindow>(ResolveSettings(Folder(), engine_.siteHost),
                                                   engine_, dialogs_);
            finished_.emplace(&Controller(), &RunController::finished);
        }
        return *window_;
    }

    // Shows the window, makes it active and lets the queued loading run.
    MainWindow& ShownWindow() {
        MainWindow& window = Window();
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        QApplication::processEvents();
        return window;
    }

    void CloseWindow() {
        finished_.reset();
        window_.reset();
    }

    template <typename Widget>
    Widget& Find(const char* objectName) {
        auto* found = Window().findChild<Widget*>(QString::fromUtf8(objectName));
        if (found == nullptr) {
            throw std::runtime_error(std::string("no control named ") + objectName);
        }
        return *found;
    }
    CheckList& Categories() { return Find<CheckList>("categoryList"); }
    CheckList& Prefectures() { return Find<CheckList>("prefectureList"); }
    QCheckBox& CategoryBox() { return Find<QCheckBox>("selectAllCategories"); }
    QCheckBox& PrefectureBox() { return Find<QCheckBox>("selectAllPrefectures"); }
    QPushButton& StartButton() { return Find<QPushButton>("startButton"); }
    QPushButton& CancelButton() { return Find<QPushButton>("cancelButton"); }
    StatusLabel& Status() { return Find<StatusLabel>("statusLabel"); }
    QProgressBar& Progress() { return Find<QProgressBar>("progressBar"); }
    RunController& Controller() { return Find<RunController>("runController"); }

    // How many runs have ended, and how the last one did.
    int Ends() const { return finished_ ? static_cast<int>(finished_->count()) : 0; }
    RunResult LastResult() const { return qvariant_cast<RunResult>(finished_->last().at(0)); }

    ScriptedDialogs dialogs_;
    RunRequest engine_;  // every run's site, journals and pace

  private:
    TempFolder folder_;
    const std::filesystem::path programFolder_ = [this] {
        const std::filesystem::path folder = folder_.Path() / PathFromText("ケストロバ 試験");
        std::filesystem::create_directory(folder);
        return folder;
    }();
    std::unique_ptr<MainWindow> window_;
    std::optional<QSignalSpy> finished_;
};

}  // namespace kestrova::test
