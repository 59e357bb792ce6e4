#include "ui/main_window.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QKeySequence>
#include <QLocale>
#include <QMetaObject>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <utility>

#include "site/item_lists.h"
#include "ui/check_list.h"
#include "ui/check_text.h"
#include "ui/form_style.h"
#include "ui/run_controller.h"
#include "ui/select_all.h"
#include "ui/status_label.h"
#include "ui/user_guide.h"
#include "ui/window_text.h"

namespace kestrova {

namespace {

SaveDialogSettings MakeSaveDialogSettings() {
    SaveDialogSettings settings;
    settings.title = words::SaveDialogTitle();
    settings.filters = words::SaveDialogFilters();
    settings.suffixes = {QString::fromUtf8(FormatName(OutputFormat::Csv).data()),
                         QString::fromUtf8(FormatName(OutputFormat::Workbook).data())};
    // The window asks itself, once it knows whether a stopped run on the file can be continued.
    settings.overwritePrompt = false;
    settings.resizable = true;
    return settings;
}

// The controls are children of the window, which deletes them.
template <std::size_t N>
CheckList* MakeCheckList(QWidget* parent, const char* name, const QRect& geometry,
                         const std::array<std::string_view, N>& items) {
    auto* list = new CheckList(items, parent);
    list->setObjectName(QString::fromUtf8(name));
    list->setGeometry(geometry);
    list->setFont(form::GothicFont(form::kListFontPixels));
    return list;
}

// A button or a check box with its object name, caption and place.
template <typename Control>
Control* MakeControl(QWidget* parent, const char* name, const QString& text,
                     const QRect& geometry) {
    auto* control = new Control(text, parent);
    control->setObjectName(QString::fromUtf8(name));
    control->setGeometry(geometry);
    return control;
}

// Ticks from the saved text; a full list checks its box, whose update then focuses the list.
void LoadList(const std::string& text, QCheckBox& box, CheckList& list) {
    if (CheckFromText(list, text) == list.count()) {
        box.setChecked(true);
        list.HighlightRow(0);
    } else {
        list.HighlightRow(FirstCheckedRowOrZero(list));
    }
}

}  // namespace

MainWindow::MainWindow(ResolvedSettings settings, RunRequest run, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      programFolder_(std::move(settings.programFolder)),
      settingsPlace_(std::move(settings.place)),
      savedChecks_(std::move(settings.checks)),
      request_(std::move(run)),
      dialogs_(dialogs),
      startMessages_(words::SettingsMessages(settings)),
      saveDialog_(MakeSaveDialogSettings()),
      controller_(new RunController(this)) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Kestrova"));
    setWindowIcon(form::ProgramIcon());
    setFixedSize(form::kClientWidth, form::kClientHeight);
    setFont(form::GothicFont(form::kFormFontPixels));
    QPalette colors = palette();
    colors.setColor(QPalette::Window, colors.color(QPalette::Button));
    setPalette(colors);
    setAutoFillBackground(true);
    CreateControls();
    CreateSiteAction();
    ConnectControls();
    ApplySiteSettings(settings.site);
    if (savedChecks_) {
        savedFormat_ = savedChecks_->format;
        lastFolder_ = QString::fromStdString(savedChecks_->lastFolder);
    }
}

MainWindow::~MainWindow() {
    // A run still going ends now, while the controls and the taskbar it reports to still exist:
    // the window deletes its children, the controller among them, only after this.
    controller_->ShutDown();
}

void MainWindow::CreateControls() {
    statusLabel_ = new StatusLabel(form::kStatusRight, form::kStatusTop, form::kStatusHeight, this);
    statusLabel_->setObjectName(QStringLiteral("statusLabel"));
    statusLabel_->SetText(words::IdleStatus());

    startButton_ =
        MakeControl<QPushButton>(this, "startButton", words::StartButton(), form::kStartButton);

    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName(QStringLiteral("progressBar"));
    progressBar_->setGeometry(form::kProgressBar);
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    progressBar_->setTextVisible(false);
    progressBar_->setFocusPolicy(Qt::NoFocus);

    cancelButton_ =
        MakeControl<QPushButton>(this, "cancelButton", words::CancelButton(), form::kCancelButton);
    cancelButton_->setEnabled(false);

    selectAllCategories_ = MakeControl<QCheckBox>(
        this, "selectAllCategories", words::SelectAllCategories(), form::kSelectAllCategories);
    categoryList_ = MakeCheckList(this, "categoryList", form::kCategoryList, kCategoryItems);
    selectAllPrefectures_ = MakeControl<QCheckBox>(
        this, "selectAllPrefectures", words::SelectAllPrefectures(), form::kSelectAllPrefectures);
    prefectureList_ =
        MakeCheckList(this, "prefectureList", form::kPrefectureList, kPrefectureItems);

    QWidget::setTabOrder(selectAllCategories_, categoryList_);
    QWidget::setTabOrder(categoryList_, selectAllPrefectures_);
    QWidget::setTabOrder(selectAllPrefectures_, startButton_);
    QWidget::setTabOrder(startButton_, cancelButton_);
    QWidget::setTabOrder(cancelButton_, prefectureList_);
    // The first tab stop takes the focus when the window first becomes active.
    selectAllCategories_->setFocus();
}

void MainWindow::ConnectControls() {
    connect(startButton_, &QPushButton::clicked, this, &MainWindow::StartRun);
    connect(cancelButton_, &QPushButton::clicked, this, &MainWindow::CancelRun);
    // toggled() fires for a changed state only, whoever changed it.
    connect(selectAllCategories_, &QCheckBox::toggled, this,
            [this] { ApplyBoxToList(*selectAllCategories_, *categoryList_); });
    connect(selectAllPrefectures_, &QCheckBox::toggled, this,
            [this] { ApplyBoxToList(*selectAllPrefectures_, *prefectureList_); });
    connect(categoryList_, &CheckList::checkClicked, this,
            [this] { AlignBoxWithList(*selectAllCategories_, *categoryList_); });
    connect(prefectureList_, &CheckList::checkClicked, this,
            [this] { AlignBoxWithList(*selectAllPrefectures_, *prefectureList_); });

    connect(controller_, &RunController::progressed, this, &MainWindow::ShowProgress);
    connect(controller_, &RunController::finished, this, &MainWindow::CompleteRun);

    // F1 anywhere in the window, during a run too: the guide opens in the browser.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, &MainWindow::ShowUserGuide);
}

void MainWindow::ShowUserGuide() {
    const QString guide = UserGuidePath(programFolder_, QLocale());
    if (!QFileInfo::exists(guide)) {
        ShowError(words::GuideMissingMessage(guide));
    } else {
        dialogs_.OpenDocument(guide, this,
                              [this, guide] { ShowError(words::GuideNotOpenedMessage(guide)); });
    }
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Restoring from the minimised state shows the window again spontaneously; only a real show
    // loads the selection, and only once the window is up: a full list's box moves the focus.
    if (!event->spontaneous()) {
        QMetaObject::invokeMethod(this, &MainWindow::LoadSettings, Qt::QueuedConnection);
    }
}

void MainWindow::LoadSettings() {
    if (!savedChecks_) {
        prefectureList_->HighlightRow(0);
        categoryList_->HighlightRow(0);
    } else {
        // Prefectures first: with both lists full, the focus ends on the categories.
        LoadList(savedChecks_->prefectures, *selectAllPrefectures_, *prefectureList_);
        LoadList(savedChecks_->categories, *selectAllCategories_, *categoryList_);
    }
    for (const QString& message : std::exchange(startMessages_, {})) {
        ShowError(message);
    }
}

void MainWindow::SaveSettingsIgnoringErrors() {
    // A settings file that cannot be written must not keep the program from closing.
    try {
        SaveChecks(settingsPlace_, CurrentChecks());
    } catch (const std::exception&) {
    }
}

void MainWindow::SaveSettingsTellingErrors() {
    try {
        SaveChecks(settingsPlace_, CurrentChecks());
    } catch (const std::exception& error) {
        ShowError(words::SettingsNotSavedMessage(QString::fromUtf8(error.what())));
    }
}

SavedChecks MainWindow::CurrentChecks() const {
    return {ChecksText(*categoryList_), ChecksText(*prefectureList_), savedFormat_,
            lastFolder_.toStdString()};
}

void MainWindow::SetSelectionEnabled(bool enabled) {
    selectAllCategories_->setEnabled(enabled);
    selectAllPrefectures_->setEnabled(enabled);
    categoryList_->setEnabled(enabled);
    prefectureList_->setEnabled(enabled);
}

}  // namespace kestrova
