// Job control of the main window: start, Cancel, close during a run, and the completion.
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>

#include "taskbar/W7Taskbar.h"
#include "ui/job_codes.h"
#include "ui/job_start.h"
#include "ui/uniTavren.h"

namespace kestrova {

namespace {

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

const char* const kErrorCaption = "Error";
const char* const kProposedFileName = "保険代理店一覧.csv";
const char* const kFileInUse =
    "選択されたファイルが他のアプリケーションで使用中の為\n開くことができませんでした。";

// encodeName gives the bytes Qt itself uses for file names on this platform, so the worker opens
// the same file the dialog named.
std::filesystem::path LocalPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

}  // namespace

// Start a run. The checks come before the cursor, the controls and StopCode are touched, so a
// refused start leaves the window idle with nothing to undo.
void TFrmMain::btnActionClick() {
    if (!AnyChecked(*lstCtgr)) {
        dialogs_.ShowMessage(Text("分類は1つ以上を選択してください。"), Text(kErrorCaption),
                             MessageStyle::Information);
        return;
    }
    if (!AnyChecked(*lstArea)) {
        dialogs_.ShowMessage(Text("都道府県は1つ以上を選択してください。"), Text(kErrorCaption),
                             MessageStyle::Information);
        return;
    }
    if (!CanCreateTempFile(TempFile())) {
        dialogs_.ShowMessage(
            Text("プログラムのフォルダーに作業ファイル tmp.dat を作成できません。\n%1\n"
                 "書き込みのできるフォルダーに Kestrova を置いてから実行してください。")
                .arg(QString::fromStdString(programFolder_.string())),
            Text(kErrorCaption), MessageStyle::Information);
        return;
    }
    OutputPath = Text(kProposedFileName);
    const std::optional<QString> chosen = dialogs_.AskSaveFileName(saveDlg, OutputPath);
    if (!chosen) {
        return;
    }
    // Stored in its final form before the old file is removed, so the removal, the worker's output
    // path and the later offer to open the file all use one name.
    OutputPath = WithCsvExtension(*chosen);
    if (!RemoveExistingOutput(OutputPath)) {
        dialogs_.ShowMessage(Text(kFileInUse), Text(kErrorCaption), MessageStyle::Information);
        return;
    }

    // During a run this value means that no stop has been asked for. AskToStop and btnCancelClick
    // test for it, and the completion replaces it if the run failed or found nothing.
    StopCode = job_code::kRowsWritten;
    // overrideCursor returns null when no override is set. SavedCursor gets a value either way,
    // because FinishJob takes its presence as the sign that one override has to be popped.
    const QCursor* current = QApplication::overrideCursor();
    SavedCursor = current != nullptr ? *current : QCursor();
    QApplication::setOverrideCursor(Qt::BusyCursor);

    btnAction->setEnabled(false);
    // FormCloseQuery reads this button's enabled state to tell a run from an idle window.
    btnCancel->setEnabled(true);
    SetSelectionEnabled(false);

    prgBar->setValue(0);
    lblStatus->SetTextColor(QApplication::palette().color(QPalette::WindowText));
    lblStatus->SetText(Text("ページ情報取得中です。しばらくお待ちください。"));
    // Painted at once, because StartWorker may block this thread while the previous worker's
    // thread exits.
    lblStatus->repaint();

    if (Worker == nullptr) {
        StartWorker();
    }
}

void TFrmMain::StartWorker() {
    // The previous worker is past its final call; let its thread finish leaving before a new
    // one starts, so two never run at once.
    workerThread_.reset();

    EngineSettings settings = engine_;
    settings.tempFile = TempFile();
    settings.outputPath = LocalPath(OutputPath);
    // Running is set before the thread starts: a Cancel click can never mistake a run that
    // has not yet begun for one that has ended.
    Running = true;
    // Reset before the start. If neither RowWritten nor WorkerDone changes it, the completion
    // reports that nothing was found.
    ResultCode = job_code::kNoRowYet;
    JobError.clear();
    workerThread_ =
        std::make_unique<TMyThread>(*this, std::move(settings), ReadSelection(*lstCtgr, *lstArea));
    Worker = workerThread_.get();
    // Queued, so the release runs from this window's event loop and not on the finishing thread,
    // which could not wait for itself in the destructor.
    connect(
        Worker, &QThread::finished, this, [this] { ReleaseFinishedWorker(); },
        Qt::QueuedConnection);
    Worker->start();
}

std::filesystem::path TFrmMain::TempFile() const {
    return programFolder_ / "tmp.dat";
}

// A finished signal can arrive after the next run has begun. Then Worker equals workerThread_
// again and the new thread is kept; otherwise the completion has already cleared Worker and the
// ended thread can go.
void TFrmMain::ReleaseFinishedWorker() {
    if (workerThread_ && workerThread_->isFinished() && Worker != workerThread_.get()) {
        workerThread_.reset();
    }
}

// Serves the user's click, the click made by FormCloseQuery and the worker's final call. Running
// tells them apart: while it is true a call can only request a stop, and once it is false the call
// completes the run.
void TFrmMain::btnCancelClick() {
    using namespace job_code;
    if (Running) {
        if (StopCode == kRowsWritten) {
            AskToStop();
        } else if (StopCode == kCloseAsked) {
            Worker->requestInterruption();
            StopCode = kClosing;
        }
        // A stop already requested (Cancel or close) winds down: only the worker's final call
        // completes the run.
        return;
    }
    // The worker's final call: the run has ended.
    Worker = nullptr;
    // A cancel or close outranks whatever the worker reported. Without one, kNoRowYet becomes
    // kNothingFound, kRowSeen leaves kRowsWritten standing as success, and another code such as
    // kSiteUnreachable is passed on.
    if (StopCode == kRowsWritten) {
        if (ResultCode == kNoRowYet) {
            StopCode = kNothingFound;
        } else if (ResultCode != kRowSeen) {
            StopCode = ResultCode;  // a failure the worker reported
        }
    }
    FinishJob(StopCode);
}

void TFrmMain::AskToStop() {
    const MessageAnswer answer = dialogs_.ShowMessage(
        Text("取得処理を中断します。\nよろしいですか？"), Text("中断確認"), MessageStyle::Question);
    // The run may have ended while the question was open.
    if (answer == MessageAnswer::Yes && Running && StopCode == job_code::kRowsWritten) {
        // The StopCode test above also keeps a close confirmed in the meantime from being
        // overwritten by a plain cancel.
        StopCode = job_code::kCancelled;
        Worker->requestInterruption();
    }
}

// Ends the run on the UI thread while the worker still waits in its final call, so the thread
// cannot exit until the message here is answered. The start button stays disabled until then too.
void TFrmMain::FinishJob(std::int32_t code) {
    using namespace job_code;
    // Restored first, so the messages below do not appear under the busy cursor. The reset keeps
    // the override from being popped twice.
    if (SavedCursor) {
        QApplication::restoreOverrideCursor();
        SavedCursor.reset();
    }
    switch (code) {
        case kRowsWritten:
            QApplication::beep();
            QApplication::alert(this);
            if (dialogs_.ShowMessage(
                    Text("代理店情報の取得が完了しました。\n保存したファイルを開きますか？"),
                    Text("処理確認"), MessageStyle::QuestionNoDefault) == MessageAnswer::Yes) {
                if (QFileInfo::exists(OutputPath)) {
                    dialogs_.OpenDocument(OutputPath);
                } else {
                    dialogs_.ShowMessage(Text("該当するファイルが見つかりませんでした。"),
                                         Text(kErrorCaption), MessageStyle::Information);
                }
            }
            break;
        case kNothingFound:
            dialogs_.ShowMessage(Text("該当する代理店情報は見つかりませんでした。"),
                                 Text("検索終了"), MessageStyle::Information);
            break;
        case kCloseAsked:
        case kClosing:
            btnCancel->setEnabled(false);
            SaveSettingsIgnoringErrors();
            // Set before close(), which runs FormCloseQuery before it returns. The flag makes that
            // call accept at once instead of asking again.
            closeConfirmed_ = true;
            close();
            return;
        case kSiteUnreachable:
            dialogs_.ShowMessage(Text("サイトへのアクセスができませんでした。\r\n"
                                      "しばらく時間を置いてから再度実行してください。"),
                                 Text(kErrorCaption), MessageStyle::Information);
            break;
        case kOutputNotWritable:
            dialogs_.ShowMessage(Text(kFileInUse), Text(kErrorCaption), MessageStyle::Information);
            break;
        case kJobFailed:
            dialogs_.ShowMessage(Text("取得処理中にエラーが発生しました。\n") + JobError,
                                 Text(kErrorCaption), MessageStyle::Information);
            break;
        default:  // a cancelled run ends without a message
            break;
    }
    if (TaskbarReady) {
        SetTaskbarProgressState(TTaskBarProgressState::tbpsNone);
    }
    lblStatus->SetText(QString());
    prgBar->setValue(0);
    btnAction->setEnabled(true);
    btnCancel->setEnabled(false);
    SetSelectionEnabled(true);
}

void TFrmMain::closeEvent(QCloseEvent* event) {
    FormCloseQuery(*event);
}

// Decides between three cases: a close already confirmed by the completion, an idle window, and a
// run that has to be stopped first.
void TFrmMain::FormCloseQuery(QCloseEvent& event) {
    if (closeConfirmed_) {
        event.accept();
        return;
    }
    if (!btnCancel->isEnabled()) {
        SaveSettingsIgnoringErrors();
        event.accept();
        return;
    }
    const MessageAnswer answer = dialogs_.ShowMessage(Text("取得処理の実行中ですが終了しますか？"),
                                                      Text("終了確認"), MessageStyle::Question);
    if (answer == MessageAnswer::Yes) {
        if (!Running) {
            // The run ended while the question was open: this is an idle close now.
            SaveSettingsIgnoringErrors();
            event.accept();
            return;
        }
        // click() runs btnCancelClick before it returns, which requests the interruption and moves
        // kCloseAsked on to kClosing. After an earlier Cancel, kCancelled is replaced in the same
        // way, so the completion closes the window instead of readying it for another run.
        StopCode = StopCode == job_code::kCloseAsked ? job_code::kClosing : job_code::kCloseAsked;
        btnCancel->click();
    }
    // Reached after a No, and also after a Yes during a run: the window stays until the worker's
    // final call lets FinishJob close it.
    event.ignore();
}

void TFrmMain::SaveSettingsIgnoringErrors() {
    // A settings file that cannot be written must not keep the program from closing.
    try {
        SaveSettings();
    } catch (const std::exception&) {
    }
}

void TFrmMain::SetSelectionEnabled(bool enabled) {
    chkCtgr->setEnabled(enabled);
    chkArea->setEnabled(enabled);
    lstCtgr->setEnabled(enabled);
    lstArea->setEnabled(enabled);
}

}  // namespace kestrova
