// The main window: the two selection lists with their select-all boxes, the start and Cancel
// buttons, the status line and the progress bar.
#pragma once

#include <QCursor>
#include <QEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "fetch/engine_settings.h"
#include "ui/check_box.h"
#include "ui/check_list_box.h"
#include "ui/dialogs.h"
#include "ui/status_label.h"
#include "ui/uniThread.h"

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

    // Start, Cancel and the end of a run (the worker's final call runs btnCancelClick).
    void btnActionClick();
    void btnCancelClick();
    void FinishJob(std::int32_t code);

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

    // The run's state. The worker changes these only through its calls on the UI thread.
    TMyThread* Worker = nullptr;  // the running worker, until its completion
    std::int32_t ResultCode = 0;
    bool TaskbarReady = false;
    bool Running = false;  // from the start of a run to the worker's final call
    QString OutputPath;
    QString JobError;  // what ended the last run early, if anything did
    std::int32_t StopCode = 0;
    std::optional<QCursor> SavedCursor;  // the cursor in force before the run's busy cursor

  protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Runs FormCloseQuery.
    void closeEvent(QCloseEvent* event) override;

  private:
    void CreateControls();
    void FormCreate();
    void FormShow();
    void FormCloseQuery(QCloseEvent& event);
    void chkCtgrClick();
    void chkAreaClick();
    void lstCtgrClickCheck();
    void lstAreaClickCheck();

    std::filesystem::path SettingsPath() const;
    std::filesystem::path TempFile() const;
    void SetSelectionEnabled(bool enabled);
    void StartWorker();
    void ReleaseFinishedWorker();
    void AskToStop();
    void SaveSettingsIgnoringErrors();

    const std::filesystem::path programFolder_;
    const EngineSettings engine_;
    Dialogs& dialogs_;
    std::unique_ptr<TMyThread> workerThread_;  // owns Worker, and the thread until it has exited
    bool closeConfirmed_ = false;              // the completion is ending the program
};

// The one main window of the process, while it exists.
extern TFrmMain* FrmMain;

}  // namespace kestrova
