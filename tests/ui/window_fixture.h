// A fresh main window in a private program folder.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "scripted_dialogs.h"
#include "ui/uniTavren.h"

namespace kestrova::test {

class WindowTest : public ::testing::Test {
  protected:
    std::filesystem::path Folder() const { return folder_.path().toStdString(); }
    std::filesystem::path SettingsFile() const { return Folder() / "tvr.ini"; }

    void WriteSettings(const std::string& bytes) const {
        std::ofstream(SettingsFile(), std::ios::binary) << bytes;
    }
    std::string ReadSettings() const {
        std::ifstream in(SettingsFile(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    TFrmMain& Window() {
        if (!window_) {
            window_ = std::make_unique<TFrmMain>(Folder(), engine_, dialogs_);
        }
        return *window_;
    }

    // Shows the window, makes it active and lets the posted loading run.
    TFrmMain& ShownWindow() {
        TFrmMain& window = Window();
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        QApplication::processEvents();
        return window;
    }

    void CloseWindow() { window_.reset(); }

    ScriptedDialogs dialogs_;
    EngineSettings engine_;

  private:
    QTemporaryDir folder_;
    std::unique_ptr<TFrmMain> window_;
};

}  // namespace kestrova::test
