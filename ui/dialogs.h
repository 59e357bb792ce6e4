// The window's modal conversations with the user, behind one small interface so that tests can
// answer them: message boxes, the save dialog, and opening the finished file.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kestrova {

enum class MessageStyle {
    Information,        // information icon, OK
    Error,              // information icon, OK: every box captioned "Error"
    Question,           // question icon, Yes and No, Yes is the default
    QuestionNoDefault,  // question icon, Yes and No, No is the default
};

enum class MessageAnswer { Ok, Yes, No };

// What the save dialog shows.
struct SaveDialogSettings {
    QString title;
    QStringList filters;          // one entry per kind of file: "description (*.suffix)"
    QStringList suffixes;         // each filter's suffix ("csv"), in the same order
    int chosenFilter = 0;         // the filter chosen when the dialog opens
    bool overwritePrompt = true;  // ask before an existing file is replaced
    bool resizable = true;
};

// The file the user chose, and the filter chosen last.
struct SaveDialogAnswer {
    QString path;
    int filter = 0;
};

// The name the save dialog gives: `path` as typed when its file name ends in one of the
// suffixes (in any letter case), else with the chosen filter's suffix added: list -> list.csv,
// list.txt -> list.txt.csv, LIST.Xlsx stays.
QString PathWithSuffix(const QString& path, const QStringList& suffixes, int chosenFilter);

// The site settings dialog's fields: tvr.ini's Host and Proxy as the user writes them.
struct SiteDialogValues {
    QString host;
    QString proxy;
};

// What the site settings dialog tells around its fields.
struct SiteDialogSettings {
    QString defaultHost;   // used while Host is empty
    QString settingsFile;  // where the values are saved
};

class Dialogs {
  public:
    virtual ~Dialogs() = default;
    // `text` may hold "\n" (or "\r\n") line breaks.
    virtual MessageAnswer ShowMessage(const QString& text, const QString& caption,
                                      MessageStyle style) = 0;
    // The chosen file, with its suffix (PathWithSuffix) added before the dialog asks whether to
    // replace an existing file; nothing when the user cancelled.
    virtual std::optional<SaveDialogAnswer> AskSaveFileName(const SaveDialogSettings& settings,
                                                            const QString& proposedName) = 0;
    // Opens the file in the application the desktop associates with it; `failed` runs (on the
    // UI thread, while `context` lives) when the desktop could not hand it to one, perhaps
    // after this has returned.
    virtual void OpenDocument(const QString& path, QObject* context,
                              std::function<void()> failed) = 0;
    // A box captioned "Error" with a second button, `action`, beside OK: Yes when the user
    // chose the action.
    virtual MessageAnswer ShowErrorWithAction(const QString& text, const QString& action) = 0;
    // The dialog 「取得先の設定」 opened on `current`; the values the user confirmed, as typed, or
    // nothing when they cancelled.
    virtual std::optional<SiteDialogValues> AskSiteSettings(const SiteDialogValues& current,
                                                            const SiteDialogSettings& settings) = 0;
};

// The real application-modal dialogs, on top of every window.
class QtDialogs : public Dialogs {
  public:
    MessageAnswer ShowMessage(const QString& text, const QString& caption,
                              MessageStyle style) override;
    std::optional<SaveDialogAnswer> AskSaveFileName(const SaveDialogSettings& settings,
                                                    const QString& proposedName) override;
    void OpenDocument(const QString& path, QObject* context, std::function<void()> failed) override;
    MessageAnswer ShowErrorWithAction(const QString& text, const QString& action) override;
    std::optional<SiteDialogValues> AskSiteSettings(const SiteDialogValues& current,
                                                    const SiteDialogSettings& settings) override;
};

}  // namespace kestrova
