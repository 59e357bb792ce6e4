#include "ui/site_dialog.h"
#include "ui/window_text.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrova {

namespace {

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QLineEdit* MakeField(const char* name, const QString& value, const QString& example,
                     QWidget* parent) {
    auto* field = new QLineEdit(value, parent);
    field->setObjectName(QString::fromUtf8(name));
    field->setPlaceholderText(example);
    field->setClearButtonEnabled(true);
    field->setMinimumWidth(320);
    return field;
}

// A label whose access key moves the focus to `buddy`.
QLabel* MakeLabel(const char* text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(Text(text), parent);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

SiteDialog::SiteDialog(const SiteDialogValues& current, const SiteDialogSettings& settings,
                       QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("siteDialog"));
    setWindowTitle(words::SiteDialogTitle());
    setWindowModality(Qt::ApplicationModal);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    host_ = MakeField("hostField", current.host, Text("例: directory.example.jp"), this);
    proxy_ = MakeField("proxyField", current.proxy, Text("例: http://proxy.example.jp:8080"), this);

    auto* fields = new QFormLayout;
    fields->addRow(MakeLabel("取得先のサイト(&H):", host_, this), host_);
    fields->addRow(new QLabel(Text("サイトのアドレス（http://… をそのまま貼り付けても構いません）。"
                                   "\n空欄のときは既定の %1 から取得します。")
                                  .arg(settings.defaultHost),
                              this));
    fields->addRow(MakeLabel("プロキシ(&P):", proxy_, this), proxy_);
    fields->addRow(
        new QLabel(Text("社内のプロキシを経由するときだけ入力します（空欄: 直接接続）。"), this));

    auto* place =
        new QLabel(Text("保存先: %1").arg(QDir::toNativeSeparators(settings.settingsFile)), this);
    place->setObjectName(QStringLiteral("settingsFileLabel"));
    place->setTextInteractionFlags(Qt::TextSelectableByMouse);
    place->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(Text("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(place);
    layout->addWidget(buttons);
    host_->setFocus();
    host_->selectAll();
}

SiteDialogValues SiteDialog::Values() const {
    return {host_->text().trimmed(), proxy_->text().trimmed()};
}

}  // namespace kestrova
