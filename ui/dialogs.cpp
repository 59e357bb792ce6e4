#include "ui/dialogs.h"
#include "ui/document_opener.h"
#include "ui/site_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <utility>

#include "ui/form_style.h"
#include "ui/window_text.h"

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

// Qt's own save dialog (it keeps the overwrite question and speaks the loaded translation), which
// gives the name its suffix before it asks whether to replace a file, so the question is asked
// for the file that will be written.
class SaveFileDialog : public QFileDialog {
  public:
    SaveFileDialog(const SaveDialogSettings& settings, const QString& proposedName)
        : QFileDialog(DialogOwner(), settings.title), settings_(settings) {
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
        setOption(QFileDialog::DontUseNativeDialog);
        setOption(QFileDialog::DontConfirmOverwrite, !settings.overwritePrompt);
        setNameFilters(settings.filters);
        if (settings.chosenFilter >= 0 && settings.chosenFilter < settings.filters.size()) {
            selectNameFilter(settings.filters.at(settings.chosenFilter));
        }
        setDefaultSuffix(settings.suffixes.value(ChosenFilter()));
        // Qt changes the name's suffix when another filter is chosen; the default follows.
        connect(this, &QFileDialog::filterSelected, this,
                [this] { setDefaultSuffix(settings_.suffixes.value(ChosenFilter())); });
        setSizeGripEnabled(settings.resizable);
        setWindowModality(Qt::ApplicationModal);
        setWindowFlag(Qt::WindowStaysOnTopHint);
        // Given a Windows path's backslashes, Qt's own dialog may not split the folder from the
        // name and shows the whole path in the name field.
        const QFileInfo proposed(QDir::fromNativeSeparators(proposedName));
        if (proposed.isAbsolute()) {
            setDirectory(proposed.absolutePath());
        }
        selectFile(proposed.fileName());
        // The window's Gothic face, not the platform's dialog font: under Wine "MS Shell Dlg"
        // falls back to a math face whose line ascent puts the name field's text above its box,
        // so the proposed name and what the user typed were never drawn.
        setFont(form::GothicFont(form::kFormFontPixels));
    }

    int ChosenFilter() const {
        return std::max<int>(0, static_cast<int>(settings_.filters.indexOf(selectedNameFilter())));
    }

  protected:
    void accept() override {
        const QStringList files = selectedFiles();
        if (!files.isEmpty() && !QFileInfo(files.constFirst()).isDir()) {
            const QString path =
                PathWithSuffix(files.constFirst(), settings_.suffixes, ChosenFilter());
            if (path != files.constFirst()) {
                selectFile(path);
            }
        }
        QFileDialog::accept();
    }

  private:
    const SaveDialogSettings& settings_;
};

}  // namespace

QString PathWithSuffix(const QString& path, const QStringList& suffixes, int chosenFilter) {
    const QString fileName = QFileInfo(path).fileName();
    for (const QString& suffix : suffixes) {
        if (fileName.endsWith(QLatin1Char('.') + suffix, Qt::CaseInsensitive)) {
            return path;
        }
    }
    const QString added = suffixes.value(chosenFilter);
    return added.isEmpty() ? path : path + QLatin1Char('.') + added;
}

MessageAnswer QtDialogs::ShowMessage(const QString& text, const QString& caption,
                                     MessageStyle style) {
    const QString lines = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (style == MessageStyle::Information || style == MessageStyle::Error) {
        // The "Error" boxes are information boxes too: they tell what happened and what to do.
        QMessageBox box(QMessageBox::Information, caption, lines, QMessageBox::NoButton,
                        DialogOwner());
        box.setWindowModality(Qt::ApplicationModal);
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        box.addButton(QMessageBox::Ok)->setText(words::OkButton());
        box.exec();
        return MessageAnswer::Ok;
    }
    YesNoBox box(QMessageBox::Question, caption, lines, QMessageBox::NoButton, DialogOwner());
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    QPushButton* yes = box.addButton(QMessageBox::Yes);
    QPushButton* no = box.addButton(QMessageBox::No);
    yes->setText(words::YesButton());
    no->setText(words::NoButton());
    yes->setObjectName(QStringLiteral("yesButton"));
    no->setObjectName(QStringLiteral("noButton"));
    box.setDefaultButton(style == MessageStyle::Question ? yes : no);
    box.exec();
    return box.clickedButton() == yes ? MessageAnswer::Yes : MessageAnswer::No;
}

std::optional<SaveDialogAnswer> QtDialogs::AskSaveFileName(const SaveDialogSettings& settings,
                                                           const QString& proposedName) {
    SaveFileDialog dialog(settings, proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return SaveDialogAnswer{dialog.selectedFiles().constFirst(), dialog.ChosenFilter()};
}

MessageAnswer QtDialogs::ShowErrorWithAction(const QString& text, const QString& action) {
    const QString lines = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(QMessageBox::Information, QStringLiteral("Error"), lines, QMessageBox::NoButton,
                    DialogOwner());
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    QPushButton* act = box.addButton(action, QMessageBox::ActionRole);
    act->setObjectName(QStringLiteral("actionButton"));
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    ok->setText(QStringLiteral("OK"));
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
    return box.clickedButton() == act ? MessageAnswer::Yes : MessageAnswer::Ok;
}

std::optional<SiteDialogValues> QtDialogs::AskSiteSettings(const SiteDialogValues& current,
                                                           const SiteDialogSettings& settings) {
    SiteDialog dialog(current, settings, DialogOwner());
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.Values();
}

void QtDialogs::OpenDocument(const QString& path, QObject* context, std::function<void()> failed) {
    OpenInDesktop(path, context, std::move(failed));
}

}  // namespace kestrova
