// The window's side of the site it harvests: the start button's tooltip, the dialog
// 「取得先の設定」 (from the context menu, Ctrl+, and the unreachable site's box) and the words for
// a site that could not be reached.
#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QKeySequence>
#include <QMenu>
#include <QMetaObject>
#include <QPushButton>
#include <optional>
#include <string>

#include "site/site_address.h"
#include "ui/main_window.h"
#include "ui/path_qstring.h"
#include "ui/run_controller.h"
#include "ui/window_text.h"

namespace kestrova {

// Which site this copy harvests, and through which proxy: tvr.ini may name both.
void MainWindow::ApplySiteSettings(const SiteSettings& site) {
    request_.siteHost = site.host;
    request_.proxy = site.proxy;
    hostFromFile_ = site.hostFromFile;
    defaultHost_ = site.defaultHost;
    startButton_->setToolTip(words::SiteTooltip(request_.siteHost, request_.proxy,
                                                QStringFromPath(settingsPlace_.file)));
}

void MainWindow::CreateSiteAction() {
    siteAction_ = new QAction(words::SiteSettingsAction(), this);
    siteAction_->setObjectName(QStringLiteral("siteSettingsAction"));
    siteAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    siteAction_->setShortcutContext(Qt::WindowShortcut);
    siteAction_->setShortcutVisibleInContextMenu(true);
    addAction(siteAction_);
    connect(siteAction_, &QAction::triggered, this, &MainWindow::EditSiteSettings);
}

// A right click anywhere in the window (or the menu key) offers the site settings.
void MainWindow::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("windowMenu"));
    menu.addAction(siteAction_);
    menu.exec(event->globalPos());
}

void MainWindow::EditSiteSettings() {
    if (controller_->state() != RunController::State::Idle) {
        return;  // a run keeps the site it started with
    }
    SiteDialogValues values{hostFromFile_ ? QString::fromStdString(request_.siteHost) : QString(),
                            QString::fromStdString(request_.proxy)};
    const SiteDialogSettings dialog{QString::fromStdString(defaultHost_),
                                    QStringFromPath(settingsPlace_.file)};
    std::optional<SiteSettings> site;
    while (!site) {
        const std::optional<SiteDialogValues> typed = dialogs_.AskSiteSettings(values, dialog);
        if (!typed) {
            return;
        }
        values = *typed;
        site = UsableSite(values);
    }
    try {
        SaveSiteSettings(settingsPlace_, site->hostFromFile ? site->host : std::string(),
                         site->proxy);
    } catch (const std::exception& error) {
        ShowError(words::SiteNotSavedMessage(QString::fromUtf8(error.what())));
        return;
    }
    ApplySiteSettings(*site);
}

// The site and proxy the dialog's values name (empty: the default, direct access); nothing, with
// the right form told, when one of them cannot be used.
std::optional<SiteSettings> MainWindow::UsableSite(const SiteDialogValues& values) {
    SiteSettings site;
    site.defaultHost = defaultHost_;
    site.host = defaultHost_;
    if (!values.host.isEmpty()) {
        const std::optional<std::string> host = HostOfAddress(values.host.toStdString());
        if (!host) {
            ShowError(words::HostNotUsableMessage(values.host));
            return std::nullopt;
        }
        site.host = *host;
        site.hostFromFile = true;
    }
    if (!values.proxy.isEmpty()) {
        const std::optional<std::string> proxy = ProxyOfAddress(values.proxy.toStdString());
        if (!proxy) {
            ShowError(words::ProxyNotUsableMessage(values.proxy));
            return std::nullopt;
        }
        site.proxy = *proxy;
    }
    return site;
}

// The box's two fixed lines, then the site that was tried; when the build's default never answered,
// how to set a site. The box offers the dialog itself.
void MainWindow::ShowUnreachable(const RunResult& result) {
    QString text = words::UnreachableMessage(result, outputPath_) + QLatin1Char('\n') +
                   words::SiteLine(request_.siteHost, request_.proxy);
    if (!hostFromFile_ && result.rowsWritten == 0) {
        text += QLatin1Char('\n') + words::NoSiteSetLines();
    }
    if (dialogs_.ShowErrorWithAction(text, words::SiteSettingsAction()) == MessageAnswer::Yes) {
        // Once the completion has put the window at rest again.
        QMetaObject::invokeMethod(this, &MainWindow::EditSiteSettings, Qt::QueuedConnection);
    }
}

}  // namespace kestrova
