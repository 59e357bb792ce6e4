// The window's side of a run: start, Cancel, close during a run, and what the end of a run shows.
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>

#include "common/private_temp_dir.h"
#include "run/run_journal.h"
#include "ui/check_list.h"
#include "ui/completion_text.h"
#include "ui/main_window.h"
#include "ui/path_qstring.h"
#include "ui/run_controller.h"
#include "ui/run_error_text.h"
#include "ui/run_start.h"
#include "ui/run_status_line.h"
#include "ui/status_label.h"

namespace kestrova {

namespace {

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

const char* const kProposedFileStem = "保険代理店一覧";

}  // namespace

// tmp.dat in the program's folder, as always when it can be written there; otherwise in a
// private folder of this run's own under the temp folder (the command's kind, which also
// clears away what killed runs left). Nothing when neither can hold it.
std::optional<std::filesystem::path> MainWindow::PreparePageFile() {
    const std::filesystem::path besideProgram = programFolder_ / kPageFileName;
    if (CanCreateTempFile(besideProgram)) {
        return besideProgram;
    }
    auto folder = std::make_unique<PrivateTempDir>("kestrova");
    if (!folder->Path()) {
        return std::nullopt;
    }
    const std::filesystem::path pageFile = *folder->Path() / kPageFileName;
    if (!CanCreateTempFile(pageFile)) {
        return std::nullopt;
    }
    runFolder_ = std::move(folder);
    return pageFile;
}

void MainWindow::ShowInformation(const QString& text, const QString& caption) {
    dialogs_.ShowMessage(text, caption, MessageStyle::Information);
}

void MainWindow::ShowError(const QString& text) {
    dialogs_.ShowMessage(text, QStringLiteral("Error"), MessageStyle::Error);
}

// The selection, the page file and the output file, checked and asked in the user's order.
bool MainWindow::OutputReady() {
    if (!categoryList_->AnyChecked()) {
        ShowError(Text("分類は1つ以上を選択してください。"));
        return false;
    }
    if (!prefectureList_->AnyChecked()) {
        ShowError(Text("都道府県は1つ以上を選択してください。"));
        return false;
    }
    pageFile_ = PreparePageFile();
    if (!pageFile_) {
        ShowError(
            Text("作業ファイル tmp.dat を作成できません。\n"
                 "プログラムのフォルダー: %1\n一時フォルダー: %2\n"
                 "どちらかのフォルダーに書き込めるようにしてから実行してください。")
                .arg(QStringFromPath(programFolder_), QDir::toNativeSeparators(QDir::tempPath())));
        return false;
    }
    // The dialog opens on the kind of file chosen last; the proposed name has its suffix.
    SaveDialogSettings dialog = saveDialog_;
    dialog.chosenFilter =
        FormatNamed(savedFormat_).value_or(OutputFormat::Csv) == OutputFormat::Workbook ? 1 : 0;
    outputPath_ =
        Text(kProposedFileStem) + QLatin1Char('.') + dialog.suffixes.at(dialog.chosenFilter);
    const std::optional<SaveDialogAnswer> chosen = dialogs_.AskSaveFileName(dialog, outputPath_);
    if (!chosen) {
        runFolder_.reset();
        return false;
    }
    // An existing file stays as it is until the run keeps its rows; a file another run is
    // writing is refused by the run itself, before it fetches anything. The name's suffix
    // decides the kind of file.
    outputPath_ = PathWithSuffix(chosen->path, dialog.suffixes, chosen->filter);
    outputFormat_ = FormatOfPath(PathFromQString(outputPath_));
    RememberFormat(outputFormat_);
    resume_ = AskToResume();
    return true;
}

bool MainWindow::AskToResume() {
    if (engine_.journalFolder.empty()) {
        return false;
    }
    const std::filesystem::path path = PathFromQString(outputPath_);
    // A run another window or command is making now is not resumable: the start is refused.
    if (JournalInUse(engine_.journalFolder, path)) {
        return false;
    }
    const std::optional<JournalContent> journal = ReadJournal(engine_.journalFolder, path);
    if (!journal) {
        return false;
    }
    const JournalKey key = JournalKeyFor(path, engine_.siteHost, outputFormat_,
                                         ReadSelection(*categoryList_, *prefectureList_));
    // Another selection or site is another run: the file is replaced as always.
    if (!JournalDifference(*journal, key).empty()) {
        return false;
    }
    // Searches the run never read may list more spots: the count left is then at least one.
    const QString left = QString::number(journal->SpotsLeft()) +
                         (journal->SomeSearchesUnread() ? Text("件以上") : Text("件"));
    return dialogs_.ShowMessage(Text("前回の取得は途中で終了しています（取得済み %1件、"
                                     "未取得または失敗 %2）。\n続きから取得しますか？")
                                    .arg(journal->SpotsFetched())
                                    .arg(left),
                                Text("再開確認"), MessageStyle::Question) == MessageAnswer::Yes;
}

void MainWindow::RememberFormat(OutputFormat format) {
    if (format == OutputFormat::Workbook || !savedFormat_.empty()) {
        savedFormat_ = std::string(FormatName(format));
    }
}

void MainWindow::StartRun() {
    if (controller_->state() != RunController::State::Idle || !OutputReady()) {
        return;
    }
    QApplication::setOverrideCursor(Qt::BusyCursor);
    busyCursor_ = true;

    startButton_->setEnabled(false);
    cancelButton_->setEnabled(true);
    SetSelectionEnabled(false);

    progressBar_->setValue(0);
    statusLabel_->SetTextColor(QApplication::palette().color(QPalette::WindowText));
    statusLabel_->SetText(RunStatusLine::StartText());
    statusLabel_->repaint();

    EngineSettings settings = engine_;
    settings.tempFile = *pageFile_;
    settings.outputPath = PathFromQString(outputPath_);
    settings.outputFormat = outputFormat_;
    settings.resume = resume_;
    replacing_ = !resume_ && QFileInfo::exists(outputPath_);
    controller_->Start(std::move(settings), ReadSelection(*categoryList_, *prefectureList_));
}

// A run over a file that held a whole harvest before it: a stop leaves only this run's rows in
// it, and a later run can finish it. Empty for any other run.
QString MainWindow::ReplacedFileLines() const {
    if (!replacing_) {
        return {};
    }
    return Text(
               "中断すると、「%1」には今回取得した分だけが残ります（前回の内容は残りません）。\n"
               "後で同じ条件で実行し「続きから」を選ぶと、残りを取得して完成させられます。\n")
        .arg(QDir::toNativeSeparators(outputPath_));
}

void MainWindow::CancelRun() {
    // A stop already confirmed (Cancel or close) winds down: only the run's end completes it.
    if (controller_->state() != RunController::State::Running) {
        return;
    }
    const MessageAnswer answer = dialogs_.ShowMessage(
        Text("取得処理を中断します。\n") + ReplacedFileLines() + Text("よろしいですか？"),
        Text("中断確認"), MessageStyle::Question);
    // The run may have ended while the question was open.
    if (answer == MessageAnswer::Yes) {
        controller_->Stop();
    }
}

void MainWindow::ShowProgressRange(int totalSteps) {
    progressBar_->setRange(0, totalSteps);
    progressBar_->setValue(0);
}

void MainWindow::StepProgress() {
    progressBar_->setValue(progressBar_->value() + 1);
    taskbar_.SetValue(progressBar_->value(), progressBar_->maximum());
}

void MainWindow::ShowStatus(const QString& text) {
    statusLabel_->SetText(text);
}

void MainWindow::ShowOutage(bool waiting) {
    taskbar_.SetState(waiting ? TaskbarState::Paused : TaskbarState::Normal);
}

void MainWindow::ShowTimeLeft(const QString& text) {
    progressBar_->setToolTip(text);
    taskbar_.SetToolTip(text.toStdString());
}

void MainWindow::CompleteRun(const RunResult& result) {
    if (busyCursor_) {
        QApplication::restoreOverrideCursor();
        busyCursor_ = false;
    }
    if (controller_->state() == RunController::State::Closing) {
        // The program ends; the dock keeps its progress until then.
        cancelButton_->setEnabled(false);
        runFolder_.reset();
        SaveSettingsIgnoringErrors();
        closeAccepted_ = true;
        close();
        return;
    }
    runFolder_.reset();
    ShowOutcome(result);
    taskbar_.SetState(TaskbarState::None);
    taskbar_.SetToolTip({});
    progressBar_->setToolTip(QString());
    statusLabel_->SetText(QString());
    progressBar_->setValue(0);
    startButton_->setEnabled(true);
    cancelButton_->setEnabled(false);
    SetSelectionEnabled(true);
}

// Every outcome's words, in one place.
void MainWindow::ShowOutcome(const RunResult& result) {
    switch (result.Outcome()) {
        case RunOutcome::RowsWritten:
        case RunOutcome::RowsWithFailures:
            QApplication::beep();
            QApplication::alert(this);
            if (dialogs_.ShowMessage(CompletionQuestion(result, outputPath_), Text("処理確認"),
                                     MessageStyle::QuestionNoDefault) == MessageAnswer::Yes) {
                if (QFileInfo::exists(outputPath_)) {
                    const QString path = outputPath_;
                    dialogs_.OpenDocument(path, this,
                                          [this, path] { ShowError(OpenFailedMessage(path)); });
                } else {
                    ShowError(Text("該当するファイルが見つかりませんでした。"));
                }
            }
            break;
        case RunOutcome::NothingFound:
            ShowInformation(Text("該当する代理店情報は見つかりませんでした。"), Text("検索終了"));
            break;
        case RunOutcome::SiteUnreachable:
            ShowUnreachable(result);
            break;
        case RunOutcome::SearchesFailed:
            ShowError(Text("サイトから検索結果を取得できませんでした（") +
                      QString::fromStdString(result.FirstAnsweredFailure()->reason) +
                      Text("）。\r\nしばらく時間を置いてから再度実行してください。"));
            break;
        case RunOutcome::SpotsFailed:
            ShowError(SpotsFailedMessage(result, outputPath_));
            break;
        case RunOutcome::OutputNotWritable:
            ShowError(OutputErrorMessage(result.errorKind, outputPath_));
            break;
        case RunOutcome::Failed:
            ShowError(RunErrorMessage(result, outputPath_,
                                      pageFile_ ? QStringFromPath(*pageFile_) : QString()));
            break;
        case RunOutcome::Stopped:  // the user asked for it: no message
            break;
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (closeAccepted_ || controller_->state() == RunController::State::Idle) {
        if (!closeAccepted_) {
            SaveSettingsTellingErrors();
        }
        event->accept();
        return;
    }
    const MessageAnswer answer = dialogs_.ShowMessage(
        Text("取得処理の実行中ですが終了しますか？") +
            (replacing_ ? QLatin1Char('\n') + ReplacedFileLines().chopped(1) : QString()),
        Text("終了確認"), MessageStyle::Question);
    if (answer == MessageAnswer::Yes) {
        if (controller_->state() == RunController::State::Idle) {
            // The run ended while the question was open: this is an idle close now.
            SaveSettingsTellingErrors();
            event->accept();
            return;
        }
        controller_->StopForClose();
    }
    event->ignore();
}

}  // namespace kestrova
