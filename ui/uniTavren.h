// The main window: the two selection lists with their select-all boxes, the start and Cancel
// buttons, the status line and the progress bar.
#pragma once

#include <QEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "fetch/engine_settings.h"
#include "ui/check_box.h"
#include "ui/check_list_box.h"
#include "ui/dialogs.h"
#include "ui/status_label.h"

namespace kestrova {

// Posted by the window to itself when shown; loading the selection waits for it.
inline constexpr QEvent::Type WM_LOADSETTINGS = static_cast<QEvent::Type>(1124);

class TFrmMain : public QWidget {
  public:
    // `programFolder` holds tvr.ini and the temp file; `engine` names the site and the pacing.
    TFrmMain(std::filesystem::path programFolder, EngineSettings engine, Dialogs& dialogs,
             QWidget* parent = nullptr);
    ~TFrmMain() override;

    void LoadSettings();
    // Throws ProfileWriteError when the file cannot be written.
    void SaveSettings();

    // The controls, in the order the layout creates them.
    std::unique_ptr<TStatusLabel> lblStatus;
    std::unique_ptr<QPushButton> btnAction;
    std::unique_ptr<QProgressBar> prgBar;
    std::unique_ptr<QPushButton> btnCancel;
    std::unique_ptr<TCheckBox> chkCtgr;
    std::unique_ptr<TCheckListBox> lstCtgr;
    std::unique_ptr<TCheckBox> chkArea;
    std::unique_ptr<TCheckListBox> lstArea;
    const SaveDialogSettings saveDlg;

    // Shared with the worker of a run.
    std::atomic<std::int32_t> ResultCode{0};
    bool TaskbarReady = false;
    std::atomic<bool> Running{false};
    QString OutputPath;

  protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void CreateControls();
    void FormCreate();
    void FormShow();
    void chkCtgrClick();
    void chkAreaClick();
    void lstCtgrClickCheck();
    void lstAreaClickCheck();

    std::filesystem::path SettingsPath() const;

    const std::filesystem::path programFolder_;
    const EngineSettings engine_;
    Dialogs& dialogs_;
};

// The one main window of the process, while it exists.
extern TFrmMain* FrmMain;

}  // namespace kestrova
