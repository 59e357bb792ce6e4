#include "ui/dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace kestrova {

namespace {

QWidget* DialogOwner() {
    return QApplication::activeWindow();
}

// A Yes/No question as the platform asks it: Y and N answer (the buttons' access keys), and
// neither Escape nor the title bar's close button answers for the user.
class YesNoBox : public QMessageBox {
  public:
    using QMessageBox::QMessageBox;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->matches(QKeySequence::Cancel)) {
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

}  // namespace

MessageAnswer QtDialogs::ShowMessage(const QString& text, const QString& caption,
                                     MessageStyle style) {
    const QString lines = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (style == MessageStyle::Information || style == MessageStyle::Error) {
        const QMessageBox::Icon icon =
            style == MessageStyle::Error ? QMessageBox::Warning : QMessageBox::Information;
        QMessageBox box(icon, caption, lines, QMessageBox::NoButton, DialogOwner());
        box.setWindowModality(Qt::ApplicationModal);
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        box.addButton(QMessageBox::Ok)->setText(QStringLiteral("OK"));
        box.exec();
        return MessageAnswer::Ok;
    }
    YesNoBox box(QMessageBox::Question, caption, lines, QMessageBox::NoButton, DialogOwner());
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    QPushButton* yes = box.addButton(QMessageBox::Yes);
    QPushButton* no = box.addButton(QMessageBox::No);
    yes->setText(QString::fromUtf8("はい(&Y)"));
    no->setText(QString::fromUtf8("いいえ(&N)"));
    yes->setObjectName(QStringLiteral("yesButton"));
    no->setObjectName(QStringLiteral("noButton"));
    box.setDefaultButton(style == MessageStyle::Question ? yes : no);
    box.exec();
    return box.clickedButton() == yes ? MessageAnswer::Yes : MessageAnswer::No;
}

std::optional<QString> QtDialogs::AskSaveFileName(const SaveDialogSettings& settings,
                                                  const QString& proposedName) {
    QFileDialog dialog(DialogOwner(), settings.title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(settings.filter);
    // Qt's own dialog: it keeps the overwrite question and speaks the loaded translation.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !settings.overwritePrompt);
    dialog.setSizeGripEnabled(settings.resizable);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}

bool QtDialogs::OpenDocument(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace kestrova
