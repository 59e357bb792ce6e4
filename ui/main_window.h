// The main window: the two selection lists with their select-all boxes, the start and Cancel
// buttons, the status line and the progress bar. It is the view of a run: it asks its
// RunController to start and stop, and shows what the controller reports.
#pragma once

#include <QWidget>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "fetch/engine_settings.h"
#include "fetch/fetch_job.h"
#include "taskbar/taskbar_progress.h"
#include "ui/dialogs.h"
#include "ui/selection_settings.h"

class QCheckBox;
class QProgressBar;
class QPushButton;
class QTemporaryDir;

namespace kestrova {

class CheckList;
class RunController;
class StatusLabel;

class MainWindow : public QWidget {
    Q_OBJECT

  public:
    // `programFolder` holds tvr.ini and the page file while it can be written (else the user's
    // settings folder and a private temp folder do); `engine` names the default site and the
    // pacing, which tvr.ini's Host and Proxy may change.
    MainWindow(std::filesystem::path programFolder, EngineSettings engine, Dialogs& dialogs,
               QWidget* parent = nullptr);
    ~MainWindow() override;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private Q_SLOTS:
    void LoadSettings();
    void StartRun();
    void CancelRun();
    void ShowProgressRange(int totalSteps);
    void StepProgress();
    void ShowStatus(const QString& text);
    void CompleteRun(const kestrova::RunResult& result);

  private:
    void CreateControls();
    void ConnectControls();
    void SaveSettingsIgnoringErrors();
    void SaveSettingsTellingErrors();
    void SetSelectionEnabled(bool enabled);
    bool OutputReady();
    void ShowOutcome(const RunResult& result);
    void ShowInformation(const QString& text, const QString& caption);
    std::optional<std::filesystem::path> PreparePageFile();
    void ApplySiteSettings();

    const std::filesystem::path programFolder_;
    const SettingsPlace settingsPlace_;
    EngineSettings engine_;
    Dialogs& dialogs_;
    const SelectionSettings settings_;
    std::vector<QString> startMessages_;  // told once the window is up
    const SaveDialogSettings saveDialog_;
    TaskbarProgress taskbar_;

    // The controls, in the order the layout creates them.
    std::unique_ptr<StatusLabel> statusLabel_;
    std::unique_ptr<QPushButton> startButton_;
    std::unique_ptr<QProgressBar> progressBar_;
    std::unique_ptr<QPushButton> cancelButton_;
    std::unique_ptr<QCheckBox> selectAllCategories_;
    std::unique_ptr<CheckList> categoryList_;
    std::unique_ptr<QCheckBox> selectAllPrefectures_;
    std::unique_ptr<CheckList> prefectureList_;

    QString outputPath_;                             // the CSV file of the current or last run
    std::optional<std::filesystem::path> pageFile_;  // the page file of the run being started
    bool busyCursor_ = false;                        // the run's busy cursor is set
    bool closeAccepted_ = false;  // the completion of a confirmed close is ending the program
    // The run's private folder for the page file when the program's folder cannot hold it;
    // removed when the run has ended. Goes after the controller, whose worker may still use it.
    std::unique_ptr<QTemporaryDir> runFolder_;
    // Declared last: it goes first, while the controls it reports to still exist.
    std::unique_ptr<RunController> controller_;
};

}  // namespace kestrova
