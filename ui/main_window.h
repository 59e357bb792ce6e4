// The main window: the two selection lists with their select-all boxes, the start and Cancel
// buttons, the status line and the progress bar. It is the view of a run: it asks its
// RunController to start and stop, and shows what the controller reports.
#pragma once

#include <QWidget>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "run/run.h"
#include "settings/resolved_settings.h"
#include "taskbar/taskbar_progress.h"
#include "ui/busy_cursor.h"
#include "ui/dialogs.h"
#include "ui/run_status_line.h"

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
    // (which replace `run`'s), the values found not valid and the remembered selection. `run`
    // gives the journal folder, the pacing and the limits of every run.
    MainWindow(ResolvedSettings settings, RunRequest run, Dialogs& dialogs,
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
    // The bar, the status line, the taskbar and the time left, from the run's snapshot.
    void ShowProgress(kestrova::RunFact fact, const kestrova::RunSnapshot& run);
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
    void ShowTimeLeft(const QString& text);
    bool OutputReady();
    // What the user says about the prepared run's file: go ahead (continuing the stopped run on
    // it or not), choose another file, or nothing (it is in use).
    enum class FileAnswer { Go, ChooseAgain, Refused };
    FileAnswer AskAboutChosenFile();
    void ShowOutcome(const RunResult& result);
    void ShowInformation(const QString& text, const QString& caption);
    // A box captioned "Error", with the icon that goes with it.
    void ShowError(const QString& text);
    void ApplySiteSettings(const SiteSettings& site);
    void CreateSiteAction();
    void ShowUnreachable(const RunResult& result);
    std::optional<SiteSettings> UsableSite(const SiteDialogValues& values);
    void RememberFormat(OutputFormat format);

    const std::filesystem::path programFolder_;
    const SettingsPlace settingsPlace_;
    std::optional<SavedChecks> savedChecks_;  // applied once the window is up
    RunRequest request_;  // what every run shares: the site, the journals, the pace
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

    RunStatusLine statusLine_;             // the current run's
    bool workbookSaving_ = false;          // the run's workbook is being saved: a stop waits for it
    QString outputPath_;                   // the output file of the current or last run
    QString pageFilePath_;                 // the page file of the current or last run
    std::optional<PreparedRun> prepared_;  // the run being started, once its questions are asked
    bool replacing_ = false;               // the run replaces a file that held a whole harvest
    // The kind of file chosen last, as tvr.ini keeps it: empty until the user has chosen the
    // workbook once (or tvr.ini names one), so a CSV user's tvr.ini gets no new line.
    std::string savedFormat_;
    QString lastFolder_;  // where the save dialog opens next (LastFolder in tvr.ini)
    std::optional<BusyCursor> busyCursor_;  // over the program while a run goes
};

}  // namespace kestrova
