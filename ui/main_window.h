// The main window: the two selection lists with their select-all boxes, the start and Cancel
// buttons, the status line and the progress bar. It is the view of a run: it asks its
// RunController to start and stop, and shows what the controller reports.
#pragma once

#include <QWidget>
#include <filesystem>
#include <memory>

#include "fetch/engine_settings.h"
#include "fetch/fetch_job.h"
#include "taskbar/taskbar_progress.h"
#include "ui/dialogs.h"
#include "ui/selection_settings.h"

class QCheckBox;
class QProgressBar;
class QPushButton;

namespace kestrova {

class CheckList;
class RunController;
class StatusLabel;

class MainWindow : public QWidget {
    Q_OBJECT

  public:
    // `programFolder` holds tvr.ini and the page file; `engine` names the site and the pacing.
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
    void CompleteRun(const kestrova::JobResult& result);

  private:
    void CreateControls();
    void ConnectControls();
    void SaveSettingsIgnoringErrors();
    void SetSelectionEnabled(bool enabled);
    bool OutputReady();
    void ShowOutcome(const JobResult& result);
    void ShowInformation(const QString& text, const QString& caption);
    std::filesystem::path TempFile() const;

    const std::filesystem::path programFolder_;
    const EngineSettings engine_;
    Dialogs& dialogs_;
    const SelectionSettings settings_;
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

    QString outputPath_;          // the CSV file of the current or last run
    bool busyCursor_ = false;     // the run's busy cursor is set
    bool closeAccepted_ = false;  // the completion of a confirmed close is ending the program
    // Declared last: it goes first, while the controls it reports to still exist.
    std::unique_ptr<RunController> controller_;
};

}  // namespace kestrova
