// The window's modal conversations with the user, behind one small interface so that tests can
// answer them: message boxes, the save dialog, and opening the finished file.
#pragma once

#include <QString>
#include <optional>

namespace kestrova {

enum class MessageStyle {
    Information,        // information icon, OK
    Error,              // warning icon, OK: every box captioned "Error"
    Question,           // question icon, Yes and No, Yes is the default
    QuestionNoDefault,  // question icon, Yes and No, No is the default
};

enum class MessageAnswer { Ok, Yes, No };

// What the save dialog shows; fixed for the window.
struct SaveDialogSettings {
    QString title;
    QString filter;               // one entry: "description (pattern)"
    bool overwritePrompt = true;  // ask before an existing file is replaced
    bool resizable = true;
};

class Dialogs {
  public:
    virtual ~Dialogs() = default;
    // `text` may hold "\n" (or "\r\n") line breaks.
    virtual MessageAnswer ShowMessage(const QString& text, const QString& caption,
                                      MessageStyle style) = 0;
    // The chosen file name, or nothing when the user cancelled.
    virtual std::optional<QString> AskSaveFileName(const SaveDialogSettings& settings,
                                                   const QString& proposedName) = 0;
    // Opens the file in the application the desktop associates with it; false when the desktop
    // could not hand it to one.
    virtual bool OpenDocument(const QString& path) = 0;
};

// The real application-modal dialogs, on top of every window.
class QtDialogs : public Dialogs {
  public:
    MessageAnswer ShowMessage(const QString& text, const QString& caption,
                              MessageStyle style) override;
    std::optional<QString> AskSaveFileName(const SaveDialogSettings& settings,
                                           const QString& proposedName) override;
    bool OpenDocument(const QString& path) override;
};

}  // namespace kestrova
