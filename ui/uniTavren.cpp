/*
 * Builds the main window and carries the ticked items between its two check lists and the ini
 * file. The constructor creates the controls before it publishes the window through FrmMain and
 * sets up the taskbar. Showing the window posts an event to the window itself, and handling that
 * event loads the saved ticks. Each select-all box and its list update each other through the
 * click handlers. The destructor ends a worker that is still there before the controls are
 * destroyed.
 */
#include "ui/uniTavren.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPalette>
#include <QShowEvent>
#include <array>
#include <system_error>
#include <utility>

#include "fetch/item_lists.h"
#include "taskbar/W7Taskbar.h"
#include "ui/form_style.h"
#include "ui/profile_file.h"
#include "ui/select_all.h"
#include "ui/selection_settings.h"

namespace kestrova {

// Set at the end of the constructor's work on the controls and cleared by the destructor, so it is
// null while no window exists.
TFrmMain* FrmMain = nullptr;

namespace {

// Two full-width spaces, so the status line looks blank without its text being empty.
const QString kIdleStatus = QString::fromUtf8("\u3000\u3000");

SaveDialogSettings MakeSaveDialogSettings() {
    SaveDialogSettings settings;
    settings.title = QString::fromUtf8("取得情報の保存先を指定してください");
    settings.filter = QString::fromUtf8("CSVファイル (*.csv)");
    settings.overwritePrompt = true;
    settings.resizable = true;
    return settings;
}

// N is deduced from the array, so lists of different lengths share this function. Rows follow the
// array's order, which the saved "1" and "0" texts depend on.
template <std::size_t N>
std::unique_ptr<TCheckListBox> MakeCheckList(QWidget* parent, const QRect& geometry,
                                             const std::array<std::string_view, N>& items) {
    auto list = std::make_unique<TCheckListBox>(parent);
    list->setGeometry(geometry);
    list->setFont(form::GothicFont(form::kListFontPixels));
    for (const std::string_view item : items) {
        list->AddItem(item);
    }
    return list;
}

}  // namespace

// The window hints leave out the maximise button, in keeping with the fixed size set below.
TFrmMain::TFrmMain(std::filesystem::path programFolder, EngineSettings engine, Dialogs& dialogs,
                   QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      saveDlg(MakeSaveDialogSettings()),
      programFolder_(std::move(programFolder)),
      engine_(std::move(engine)),
      dialogs_(dialogs) {
    setWindowTitle(QStringLiteral("Kestrova"));
    setFixedSize(form::kClientWidth, form::kClientHeight);
    setFont(form::GothicFont(form::kFormFontPixels));
    QPalette colors = palette();
    colors.setColor(QPalette::Window, colors.color(QPalette::Button));
    setPalette(colors);
    setAutoFillBackground(true);
    CreateControls();
    FrmMain = this;
    FormCreate();
}

TFrmMain::~TFrmMain() {
    if (workerThread_) {
        // The worker may be waiting on a call into this window: let such calls through (they do
        // nothing now) until it has stopped.
        workerThread_->AbandonWindow();
        // Asked for only after AbandonWindow(), so that calls the worker still makes on its way
        // out already do nothing.
        workerThread_->requestInterruption();
        // A single endless wait could deadlock: the worker would wait for this thread to take its
        // call while this thread waits for the worker. Waiting 20 ms at a time and delivering
        // pending calls in between lets both go on.
        while (!workerThread_->wait(QDeadlineTimer(20))) {
            // Delivers just the queued calls addressed to this window, so no input or paint events
            // are handled during destruction.
            QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        }
        workerThread_.reset();
    }
    // A window created later has put its own address here, which must stay.
    if (FrmMain == this) {
        FrmMain = nullptr;
    }
}

void TFrmMain::CreateControls() {
    lblStatus = std::make_unique<TStatusLabel>(form::kStatusRight, form::kStatusTop,
                                               form::kStatusHeight, this);
    lblStatus->SetText(kIdleStatus);

    btnAction = std::make_unique<QPushButton>(QString::fromUtf8("取得開始 (&R)"), this);
    btnAction->setGeometry(form::kBtnAction);
    connect(btnAction.get(), &QPushButton::clicked, this, [this] { btnActionClick(); });

    prgBar = std::make_unique<QProgressBar>(this);
    prgBar->setGeometry(form::kPrgBar);
    prgBar->setRange(0, 100);
    prgBar->setValue(0);
    prgBar->setTextVisible(false);
    prgBar->setFocusPolicy(Qt::NoFocus);

    btnCancel = std::make_unique<QPushButton>(QString::fromUtf8("キャンセル (&C)"), this);
    btnCancel->setGeometry(form::kBtnCancel);
    btnCancel->setEnabled(false);
    connect(btnCancel.get(), &QPushButton::clicked, this, [this] { btnCancelClick(); });

    chkCtgr = std::make_unique<TCheckBox>(QString::fromUtf8(" 分類選択 : "), this);
    chkCtgr->setGeometry(form::kChkCtgr);
    // The handlers are attached while the controls are built, before a load can run, because
    // LoadList() counts on the box's handler to focus a full list.
    chkCtgr->OnClick = [this] { chkCtgrClick(); };

    lstCtgr = MakeCheckList(this, form::kLstCtgr, kCategoryItems);
    lstCtgr->OnClickCheck = [this] { lstCtgrClickCheck(); };

    chkArea = std::make_unique<TCheckBox>(QString::fromUtf8(" 都道府県選択 :"), this);
    chkArea->setGeometry(form::kChkArea);
    chkArea->OnClick = [this] { chkAreaClick(); };

    lstArea = MakeCheckList(this, form::kLstArea, kAreaItems);
    lstArea->OnClickCheck = [this] { lstAreaClickCheck(); };

    // Each call puts its second widget right after its first, so the calls have to follow the
    // chain from front to back. The prefecture list comes last, after both buttons, although its
    // box comes before them.
    QWidget::setTabOrder(chkCtgr.get(), lstCtgr.get());
    QWidget::setTabOrder(lstCtgr.get(), chkArea.get());
    QWidget::setTabOrder(chkArea.get(), btnAction.get());
    QWidget::setTabOrder(btnAction.get(), btnCancel.get());
    QWidget::setTabOrder(btnCancel.get(), lstArea.get());
    // The first tab stop takes the focus when the window first becomes active.
    chkCtgr->setFocus();
}

void TFrmMain::FormCreate() {
    TaskbarReady = InitializeTaskbarAPI();
}

void TFrmMain::FormShow() {
    // Posting lets the show finish first; the load runs once the event loop reaches the event.
    // release() gives up ownership because postEvent() takes the event over and deletes it after
    // delivery.
    QCoreApplication::postEvent(this, std::make_unique<QEvent>(WM_LOADSETTINGS).release());
}

bool TFrmMain::event(QEvent* event) {
    if (event->type() == WM_LOADSETTINGS) {
        LoadSettings();
        return true;
    }
    // Other events must still reach QWidget, which handles painting, input and the rest.
    return QWidget::event(event);
}

void TFrmMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Restoring from the minimised state shows the window again spontaneously; only a real
    // show loads the selection.
    if (!event->spontaneous()) {
        FormShow();
    }
}

void TFrmMain::chkCtgrClick() {
    ApplyBoxToList(*chkCtgr, *lstCtgr);
}

void TFrmMain::chkAreaClick() {
    ApplyBoxToList(*chkArea, *lstArea);
}

// Correcting the box emits no signal, so this does not come back through chkCtgrClick() and
// overwrite the other items.
void TFrmMain::lstCtgrClickCheck() {
    AlignBoxWithList(*chkCtgr, *lstCtgr);
}

void TFrmMain::lstAreaClickCheck() {
    AlignBoxWithList(*chkArea, *lstArea);
}

std::filesystem::path TFrmMain::SettingsPath() const {
    return programFolder_ / kSettingsFileName;
}

namespace {

// Prefectures and categories load alike: tick from the key's text; a full list checks its box,
// whose handler then focuses the list.
void LoadList(const ProfileFile& settings, std::string_view key, TCheckBox& box,
              TCheckListBox& list) {
    const std::string text = settings.ReadString(kSettingsSection, key, "");
    // A missing key reads as "" and ticks nothing. Rows that were ticked before the load stay
    // ticked, and the count covers only those the text asked for.
    const int checkedCount = CheckFromText(list, text);
    if (checkedCount == list.Count()) {
        box.setChecked(true);
        list.SelectRow(0);
    } else {
        // With "0010" row 2 is selected; with no ticks at all it is row 0.
        list.SelectRow(FirstCheckedRowOrZero(list));
    }
}

}  // namespace

void TFrmMain::LoadSettings() {
    std::error_code error;
    // Without a settings file no item is ticked, and both lists just get their first row selected.
    if (!std::filesystem::exists(SettingsPath(), error)) {
        lstArea->SelectRow(0);
        lstCtgr->SelectRow(0);
        return;
    }
    const ProfileFile settings(SettingsPath());
    // The order decides the focus: when both lists are full, the category box's handler runs last
    // and the focus ends in the category list.
    LoadList(settings, kAreaKey, *chkArea, *lstArea);
    LoadList(settings, kCategoryKey, *chkCtgr, *lstCtgr);
}

void TFrmMain::SaveSettings() {
    std::error_code error;
    // A program folder that has gone is not created again, and the selection is then not saved.
    if (!std::filesystem::is_directory(programFolder_, error)) {
        return;
    }
    // The existing file is read before the two keys are set, so that its other lines are kept when
    // it is written back.
    ProfileFile settings(SettingsPath());
    settings.WriteString(kSettingsSection, kCategoryKey, ChecksText(*lstCtgr));
    settings.WriteString(kSettingsSection, kAreaKey, ChecksText(*lstArea));
    // A ProfileWriteError from a file that cannot be written passes through to the caller.
    settings.Save();
}

}  // namespace kestrova
