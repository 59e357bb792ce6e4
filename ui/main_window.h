// The main window: the two selection lists with their select-all boxes, the start and Cancel
// buttons, the status line and the progress bar. It is the view of a run: it asks its
// RunController to start and stop, and shows what the controller reports.
#pragma once

#include <QWidget>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "common/private_temp_dir.h"
#include "run/engine_settings.h"
#include "run/run.h"
#include "settings/resolved_settings.h"
#include "taskbar/taskbar_progress.h"
#include "ui/dialogs.h"

class QAction;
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
    // `settings` are tvr.ini's, resolved once by the caller: the program folder (which holds the
    // page file while it can be written), where the selection is saved, the site and proxy
    // (which replace `engine`'s), the values found not valid and the remembered selection.
    // `engine` gives the pacing and the limits.
    MainWindow(ResolvedSettings settings, EngineSettings engine, Dialogs& dialogs,
               QWidget* parent = nullptr);
    // Ends a run still going before the controls it reports to go.
    ~MainWindow() override;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private Q_SLOTS:
    void LoadSettings();
    void StartRun();
    void CancelRun();
    void ShowProgressRange(int totalSteps);
    void StepProgress();
    void ShowStatus(const QString& text);
    void ShowOutage(bool waiting);
    void ShowTimeLeft(const QString& text);
    void CompleteRun(const kestrova::RunResult& result);
    // F1: the user guide in the user's language, in the browser.
    void ShowUserGuide();
    // The dialog 「取得先の設定」: Host and Proxy written into tvr.ini and used from the next run.
    void EditSiteSettings();

  private:
    void CreateControls();
    void ConnectControls();
    SavedChecks CurrentChecks() const;
    void SaveSettingsIgnoringErrors();
    void SaveSettingsTellingErrors();
    void SetSelectionEnabled(bool enabled);
    bool OutputReady();
    // Whether the chosen file's interrupted run, for the same selection and site, is to be
    // continued: asked once when its journal is there.
    bool AskToResume();
    void ShowOutcome(const RunResult& result);
    QString ReplacedFileLines() const;
    void ShowInformation(const QString& text, const QString& caption);
    // A box captioned "Error", with the icon that goes with it.
    void ShowError(const QString& text);
    std::optional<std::filesystem::path> PreparePageFile();
    void ApplySiteSettings(const SiteSettings& site);
    QString SiteLine() const;
    void CreateSiteAction();
    void ShowUnreachable(const RunResult& result);
    void RememberFormat(OutputFormat format);

    const std::filesystem::path programFolder_;
    const SettingsPlace settingsPlace_;
    std::optional<SavedChecks> savedChecks_;  // applied once the window is up
    EngineSettings engine_;
    Dialogs& dialogs_;
    std::vector<QString> startMessages_;  // about the settings file, told once the window is up
    const SaveDialogSettings saveDialog_;
    TaskbarProgress taskbar_;

    // The controls and the run's controller: children of the window, which deletes them.
    StatusLabel* statusLabel_ = nullptr;
    QPushButton* startButton_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QCheckBox* selectAllCategories_ = nullptr;
    CheckList* categoryList_ = nullptr;
    QCheckBox* selectAllPrefectures_ = nullptr;
    CheckList* prefectureList_ = nullptr;
    RunController* controller_ = nullptr;
    QAction* siteAction_ = nullptr;

    bool hostFromFile_ = false;  // tvr.ini names the site (else the build's default is used)
    std::string defaultHost_;

    QString outputPath_;  // the output file of the current or last run
    OutputFormat outputFormat_ = OutputFormat::Csv;
    bool resume_ = false;     // the next run continues the chosen file's journal
    bool replacing_ = false;  // the run replaces a file that held a whole harvest
    // The kind of file chosen last, as tvr.ini keeps it: empty until the user has chosen the
    // workbook once (or tvr.ini names one), so a CSV user's tvr.ini gets no new line.
    std::string savedFormat_;
    std::optional<std::filesystem::path> pageFile_;  // the page file of the run being started
    bool busyCursor_ = false;                        // the run's busy cursor is set
    bool closeAccepted_ = false;  // the completion of a confirmed close is ending the program
    // The run's private folder for the page file when the program's folder cannot hold it;
    // removed when the run has ended.
    std::unique_ptr<PrivateTempDir> runFolder_;
};

}  // namespace kestrova
