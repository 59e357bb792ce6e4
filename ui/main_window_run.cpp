// The window's side of a run: start, Cancel, close during a run, and what the end of a run shows.
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>

#include "ui/check_list.h"
#include "ui/main_window.h"
#include "ui/path_qstring.h"
#include "ui/run_controller.h"
#include "ui/run_status_line.h"
#include "ui/save_folder.h"
#include "ui/status_label.h"
#include "ui/window_text.h"

namespace kestrova {

void MainWindow::ShowInformation(const QString& text, const QString& caption) {
    dialogs_.ShowMessage(text, caption, MessageStyle::Information);
}

void MainWindow::ShowError(const QString& text) {
    dialogs_.ShowMessage(text, words::ErrorCaption(), MessageStyle::Error);
}

// The selection, the page file and the output file, checked and asked in the user's order.
bool MainWindow::OutputReady() {
    if (!categoryList_->AnyChecked()) {
        ShowError(words::NoCategoryMessage());
        return false;
    }
    if (!prefectureList_->AnyChecked()) {
        ShowError(words::NoPrefectureMessage());
        return false;
    }
    // tmp.dat in the program's folder, as always when it can be written there; otherwise in a
    // private folder of the run's own under the temp folder.
    Result<PageFile> pageFile = PreparePageFile(programFolder_, "kestrova");
    if (!pageFile) {
        ShowError(words::PageFileMessage(QStringFromPath(programFolder_),
                                         QDir::toNativeSeparators(QDir::tempPath())));
        return false;
    }
    // The dialog opens on the kind of file chosen last, in the folder chosen last; the proposed
    // name has its suffix.
    SaveDialogSettings dialog = saveDialog_;
    dialog.chosenFilter =
        FormatNamed(savedFormat_).value_or(OutputFormat::Csv) == OutputFormat::Workbook ? 1 : 0;
    outputPath_ = SaveDialogFolder(lastFolder_) + QLatin1Char('/') + words::ProposedFileStem() +
                  QLatin1Char('.') + dialog.suffixes.at(dialog.chosenFilter);
    PageFile page = std::move(pageFile).Value();
    for (;;) {
        const std::optional<SaveDialogAnswer> chosen =
            dialogs_.AskSaveFileName(dialog, outputPath_);
        if (!chosen) {
            return false;
        }
        // The name's suffix decides the kind of file.
        outputPath_ = PathWithSuffix(chosen->path, dialog.suffixes, chosen->filter);
        lastFolder_ = FolderToRemember(outputPath_);
        dialog.chosenFilter = chosen->filter;
        RunRequest request = request_;
        request.outputPath = PathFromQString(outputPath_);
        request.outputFormat = FormatOfPath(request.outputPath);
        request.selection =
            MakeSelection(categoryList_->CheckedRows(), prefectureList_->CheckedRows());
        RememberFormat(request.outputFormat);
        pageFilePath_ = QStringFromPath(page.Path());
        prepared_.emplace(PrepareRun(request, std::move(page)));
        switch (AskAboutChosenFile()) {
            case FileAnswer::Go:
                return true;
            case FileAnswer::Refused:
                prepared_.reset();
                return false;
            case FileAnswer::ChooseAgain:
                page = std::move(prepared_->pageFile);
                prepared_.reset();
                break;
        }
    }
}

// The questions about the chosen file, in this order: a file another run (or program) holds is
// refused now, before anything starts; a stopped run on it is offered to be continued (いいえ
// starts over and replaces the file); any other existing file is replaced only when the user
// says so. An existing file stays as it is until the run keeps its rows; a file taken in between
// is still refused by the run, under its lock.
MainWindow::FileAnswer MainWindow::AskAboutChosenFile() {
    if (prepared_->outputBusy) {
        ShowError(words::OutputErrorMessage(RunError::OutputBusy, outputPath_));
        return FileAnswer::Refused;
    }
    const ResumeCheck& check = prepared_->resume;
    if (check.state == ResumeCheck::State::Resumable) {
        prepared_->settings.resume =
            dialogs_.ShowMessage(words::ResumeQuestion(check), words::ResumeCaption(),
                                 MessageStyle::Question) == MessageAnswer::Yes;
        return FileAnswer::Go;
    }
    // Another selection or site is another run: the file is replaced as always.
    prepared_->settings.resume = false;
    if (QFileInfo(outputPath_).isFile() &&
        dialogs_.ShowMessage(words::ReplaceQuestion(QFileInfo(outputPath_).fileName()),
                             saveDialog_.title,
                             MessageStyle::QuestionNoDefault) != MessageAnswer::Yes) {
        return FileAnswer::ChooseAgain;
    }
    return FileAnswer::Go;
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
    busyCursor_.emplace();
    workbookSaving_ = false;

    startButton_->setEnabled(false);
    cancelButton_->setEnabled(true);
    SetSelectionEnabled(false);

    progressBar_->setValue(0);
    statusLabel_->SetTextColor(QApplication::palette().color(QPalette::WindowText));
    statusLine_ = RunStatusLine();
    statusLabel_->SetText(words::StartStatus());
    statusLabel_->repaint();

    replacing_ = !prepared_->settings.resume && prepared_->earlierHarvest.has_value();
    controller_->Start(std::move(*prepared_));
    prepared_.reset();
}

void MainWindow::CancelRun() {
    // A stop already confirmed (Cancel or close) winds down: only the run's end completes it.
    if (controller_->state() != RunController::State::Running) {
        return;
    }
    const MessageAnswer answer = dialogs_.ShowMessage(
        words::CancelQuestion(replacing_), words::CancelCaption(), MessageStyle::Question);
    // The run may have ended while the question was open.
    if (answer == MessageAnswer::Yes) {
        controller_->Stop();
        // The save is not cut off: it keeps the rows, and the run ends right after it.
        if (workbookSaving_) {
            statusLabel_->SetText(words::WorkbookSavingStatus(true));
        }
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
            ShowTimeLeft(words::TimeLeftText(run.progress));
            break;
        case RunFact::OutageWait:
            ShowTimeLeft(words::TimeLeftText(run.progress));
            taskbar_.SetState(TaskbarState::Paused);
            break;
        case RunFact::SiteAnswered:
            taskbar_.SetState(TaskbarState::Normal);
            break;
        case RunFact::BusyWait:
        case RunFact::SiteSilent:
            break;
        case RunFact::WorkbookSaving:
            workbookSaving_ = true;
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
    busyCursor_.reset();
    if (controller_->state() == RunController::State::Closed) {
        // The program ends; the dock keeps its progress until then.
        cancelButton_->setEnabled(false);
        SaveSettingsIgnoringErrors();
        close();
        return;
    }
    if (result.journalSetAside) {
        ShowInformation(words::JournalSetAsideMessage(*result.journalSetAside),
                        words::SetAsideCaption());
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
            if (dialogs_.ShowMessage(words::CompletionQuestion(result, outputPath_),
                                     words::CompletionCaption(),
                                     MessageStyle::QuestionNoDefault) == MessageAnswer::Yes) {
                if (QFileInfo::exists(outputPath_)) {
                    const QString path = outputPath_;
                    dialogs_.OpenDocument(
                        path, this, [this, path] { ShowError(words::OpenFailedMessage(path)); });
                } else {
                    ShowError(words::FileMissingMessage());
                }
            }
            break;
        case RunOutcome::NothingFound:
            ShowInformation(words::NothingFoundMessage(), words::NothingFoundCaption());
            break;
        case RunOutcome::SiteUnreachable:
            ShowUnreachable(result);
            break;
        case RunOutcome::SearchesFailed:
            ShowError(words::SearchesFailedMessage(result));
            break;
        case RunOutcome::SpotsFailed:
            ShowError(words::SpotsFailedMessage(result, outputPath_));
            break;
        case RunOutcome::OutputNotWritable:
            if (IsJournalError(result.problem.kind)) {
                ShowError(words::JournalErrorMessage(result.problem.kind,
                                                     QStringFromPath(request_.journalFolder)));
            } else {
                ShowError(words::OutputErrorMessage(result.problem.kind, outputPath_));
            }
            break;
        case RunOutcome::Failed:
            ShowError(words::RunErrorMessage(result, outputPath_, pageFilePath_));
            break;
        case RunOutcome::Stopped:  // the user asked for it: no message
            break;
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The completion of a confirmed close ends the program: its settings are saved already.
    if (controller_->state() == RunController::State::Closed) {
        event->accept();
        return;
    }
    if (controller_->state() == RunController::State::Idle) {
        SaveSettingsTellingErrors();
        event->accept();
        return;
    }
    const MessageAnswer answer = dialogs_.ShowMessage(
        words::CloseQuestion(replacing_), words::CloseCaption(), MessageStyle::Question);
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
