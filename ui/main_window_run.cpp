// The window's side of a run: start, Cancel, close during a run, and what the end of a run shows.
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>

#include "ui/check_list.h"
#include "ui/completion_text.h"
#include "ui/main_window.h"
#include "ui/path_qstring.h"
#include "ui/run_controller.h"
#include "ui/run_error_text.h"
#include "ui/run_status_line.h"
#include "ui/status_label.h"
#include "ui/time_left_text.h"

namespace kestrova {

namespace {

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

const char* const kProposedFileStem = "保険代理店一覧";

}  // namespace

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
    // tmp.dat in the program's folder, as always when it can be written there; otherwise in a
    // private folder of the run's own under the temp folder.
    Result<PageFile> pageFile = PreparePageFile(programFolder_, "kestrova");
    if (!pageFile) {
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
        return false;
    }
    // An existing file stays as it is until the run keeps its rows; a file another run is
    // writing is refused by the run itself, before it fetches anything. The name's suffix
    // decides the kind of file.
    outputPath_ = PathWithSuffix(chosen->path, dialog.suffixes, chosen->filter);
    RunRequest request = request_;
    request.outputPath = PathFromQString(outputPath_);
    request.outputFormat = FormatOfPath(request.outputPath);
    request.selection = MakeSelection(categoryList_->CheckedRows(), prefectureList_->CheckedRows());
    RememberFormat(request.outputFormat);
    pageFilePath_ = QStringFromPath(pageFile->Path());
    prepared_.emplace(PrepareRun(request, std::move(pageFile).Value()));
    prepared_->settings.resume = AskToResume(prepared_->resume);
    return true;
}

bool MainWindow::AskToResume(const ResumeCheck& check) {
    // Another selection or site is another run: the file is replaced as always. A run another
    // window or command is making now is not resumable: the start is refused.
    if (check.state != ResumeCheck::State::Resumable) {
        return false;
    }
    // Searches the run never read may list more spots: the count left is then at least one.
    const QString left =
        QString::number(check.spotsLeft) + (check.someSearchesUnread ? Text("件以上") : Text("件"));
    return dialogs_.ShowMessage(Text("前回の取得は途中で終了しています（取得済み %1件、"
                                     "未取得または失敗 %2）。\n続きから取得しますか？")
                                    .arg(check.spotsFetched)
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
    statusLine_ = RunStatusLine();
    statusLabel_->SetText(RunStatusLine::StartText());
    statusLabel_->repaint();

    controller_->Start(std::move(*prepared_));
    prepared_.reset();
}

void MainWindow::CancelRun() {
    // A stop already confirmed (Cancel or close) winds down: only the run's end completes it.
    if (controller_->state() != RunController::State::Running) {
        return;
    }
    const MessageAnswer answer = dialogs_.ShowMessage(
        Text("取得処理を中断します。\nよろしいですか？"), Text("中断確認"), MessageStyle::Question);
    // The run may have ended while the question was open.
    if (answer == MessageAnswer::Yes) {
        controller_->Stop();
    }
}

void MainWindow::ShowProgress(RunFact fact, const RunSnapshot& run) {
    switch (fact) {
        case RunFact::SearchStarted:
            // The bar counts the searches begun.
            progressBar_->setRange(0, run.search.total);
            progressBar_->setValue(run.search.number);
            taskbar_.SetValue(run.search.number, run.search.total);
            break;
        case RunFact::HitsCounted:
        case RunFact::SpotDone:
            ShowTimeLeft(TimeLeftText(run.progress));
            break;
        case RunFact::OutageWait:
            ShowTimeLeft(TimeLeftText(run.progress));
            taskbar_.SetState(TaskbarState::Paused);
            break;
        case RunFact::SiteAnswered:
            taskbar_.SetState(TaskbarState::Normal);
            break;
        case RunFact::BusyWait:
            break;
    }
    if (const std::optional<QString> line = statusLine_.Line(fact, run)) {
        statusLabel_->SetText(*line);
    }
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
        SaveSettingsIgnoringErrors();
        closeAccepted_ = true;
        close();
        return;
    }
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
                    if (!dialogs_.OpenDocument(outputPath_)) {
                        ShowError(OpenFailedMessage(outputPath_));
                    }
                } else {
                    ShowError(Text("該当するファイルが見つかりませんでした。"));
                }
            }
            break;
        case RunOutcome::NothingFound:
            ShowInformation(Text("該当する代理店情報は見つかりませんでした。"), Text("検索終了"));
            break;
        case RunOutcome::SiteUnreachable:
            ShowError(UnreachableMessage(result, outputPath_));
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
            ShowError(OutputErrorMessage(result.problem.kind, outputPath_));
            break;
        case RunOutcome::Failed:
            ShowError(RunErrorMessage(result, outputPath_, pageFilePath_));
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
    const MessageAnswer answer = dialogs_.ShowMessage(Text("取得処理の実行中ですが終了しますか？"),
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
