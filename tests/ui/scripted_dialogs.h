// Answers the window's dialogs from a script and records what was asked.
#pragma once

#include <QString>
#include <deque>
#include <optional>
#include <stdexcept>
#include <vector>

#include "ui/dialogs.h"

namespace kestrova::test {

struct AskedMessage {
    QString text;
    QString caption;
    MessageStyle style;
};

class ScriptedDialogs : public Dialogs {
  public:
    // The answers to the next questions (Yes/No boxes), in order; information boxes take none.
    std::deque<MessageAnswer> answers;
    // The next save dialog's result; nothing means the user cancels it.
    std::deque<std::optional<QString>> saveNames;

    std::vector<AskedMessage> messages;
    std::vector<QString> proposedNames;
    std::vector<SaveDialogSettings> saveDialogs;
    std::vector<QString> opened;

    MessageAnswer ShowMessage(const QString& text, const QString& caption,
                              MessageStyle style) override {
        messages.push_back({text, caption, style});
        if (style == MessageStyle::Information) {
            return MessageAnswer::Ok;
        }
        if (answers.empty()) {
            throw std::logic_error("unexpected question");
        }
        const MessageAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::optional<QString> AskSaveFileName(const SaveDialogSettings& settings,
                                           const QString& proposedName) override {
        saveDialogs.push_back(settings);
        proposedNames.push_back(proposedName);
        if (saveNames.empty()) {
            throw std::logic_error("unexpected save dialog");
        }
        std::optional<QString> name = saveNames.front();
        saveNames.pop_front();
        return name;
    }

    void OpenDocument(const QString& path) override { opened.push_back(path); }
};

}  // namespace kestrova::test
