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
#include "ui/completion_text.h"
#include "ui/main_window.h"
#include "ui/path_qstring.h"
#include "ui/run_controller.h"
#include "ui/settings_text.h"

namespace kestrova {

namespace {

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

}  // namespace

// Which site this copy harvests, and through which proxy: tvr.ini may name both.
void MainWindow::ApplySiteSettings(const SiteSettings& site) {
    engine_.siteHost = site.host;
    engine_.proxy = site.proxy;
    hostFromFile_ = site.hostFromFile;
    defaultHost_ = site.defaultHost;
    startButton_->setToolTip(
        SiteLine() +
        Text("\n設定ファイル: %1\n変更: ウィンドウを右クリック →「取得先の設定」(Ctrl+,)")
            .arg(QDir::toNativeSeparators(QStringFromPath(settingsPlace_.file))));
}

// 「取得先: HOST」, with the proxy when there is one.
QString MainWindow::SiteLine() const {
    QString line = Text("取得先: %1").arg(QString::fromStdString(engine_.siteHost));
    if (!engine_.proxy.empty()) {
        line += Text("（プロキシ %1 経由）").arg(QString::fromStdString(engine_.proxy));
    }
    return line;
}

void MainWindow::CreateSiteAction() {
    siteAction_ = new QAction(Text("取得先の設定(&S)..."), this);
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
    SiteDialogValues values{hostFromFile_ ? QString::fromStdString(engine_.siteHost) : QString(),
                            QString::fromStdString(engine_.proxy)};
    const SiteDialogSettings dialog{QString::fromStdString(defaultHost_),
                                    QStringFromPath(settingsPlace_.file)};
    for (;;) {
        const std::optional<SiteDialogValues> typed = dialogs_.AskSiteSettings(values, dialog);
        if (!typed) {
            return;
        }
        values = *typed;
        const std::string hostText = values.host.toStdString();
        const std::string proxyText = values.proxy.toStdString();
        const std::optional<std::string> host =
            hostText.empty() ? std::optional<std::string>("") : HostOfAddress(hostText);
        const std::optional<std::string> proxy =
            proxyText.empty() ? std::optional<std::string>("") : ProxyOfAddress(proxyText);
        if (!host) {
            ShowError(Text("取得先のサイト「%1」は使えません。\n%2")
                          .arg(values.host, ExampleOfValue("Host")));
            continue;
        }
        if (!proxy) {
            ShowError(Text("プロキシ「%1」は使えません。\n%2")
                          .arg(values.proxy, ExampleOfValue("Proxy")));
            continue;
        }
        try {
            SaveSiteSettings(settingsPlace_, *host, *proxy);
        } catch (const std::exception& error) {
            ShowError(Text("取得先の設定を保存できませんでした。\n%1")
                          .arg(QString::fromUtf8(error.what())));
            return;
        }
        SiteSettings site;
        site.host = host->empty() ? defaultHost_ : *host;
        site.hostFromFile = !host->empty();
        site.proxy = *proxy;
        site.defaultHost = defaultHost_;
        ApplySiteSettings(site);
        return;
    }
}

// The specified words, then the site that was tried; when the build's default never answered,
// how to set a site. The box offers the dialog itself.
void MainWindow::ShowUnreachable(const RunResult& result) {
    QString text = UnreachableMessage(result, outputPath_) + QLatin1Char('\n') + SiteLine();
    if (!hostFromFile_ && result.rowsWritten == 0) {
        text += Text(
            "\n取得先のサイトはまだ設定されていません。\n"
            "「取得先の設定」で、取得するサイトのアドレスを入力してください\n"
            "（ウィンドウを右クリック、または Ctrl+,）。");
    }
    if (dialogs_.ShowErrorWithAction(text, Text("取得先の設定(&S)...")) == MessageAnswer::Yes) {
        // Once the completion has put the window at rest again.
        QMetaObject::invokeMethod(this, &MainWindow::EditSiteSettings, Qt::QueuedConnection);
    }
}

}  // namespace kestrova
