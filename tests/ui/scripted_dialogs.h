// Answers the window's dialogs from a script and records what was asked.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <utility>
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
    // The answers to the next questions (Yes/No boxes), in order; information and error boxes
    // take none.
    // A question beyond the script is answered No and counted as unexpected.
    std::deque<MessageAnswer> answers;
    // The next save dialogs' results; nothing means the user cancels. None left: cancelled.
    std::deque<std::optional<QString>> saveNames;
    // Runs while a question is open, before it is answered (the user doing something meanwhile).
    std::function<void()> whileAsking;
    int unexpected = 0;
    // Whether the desktop finds a program for the file the user asks to open.
    bool opens = true;

    std::vector<AskedMessage> messages;
    std::vector<QString> proposedNames;
    std::vector<SaveDialogSettings> saveDialogs;
    std::vector<QString> opened;

    MessageAnswer ShowMessage(const QString& text, const QString& caption,
                              MessageStyle style) override {
        messages.push_back({text, caption, style});
        // A box captioned "Error" carries the error icon, and only such a box does.
        EXPECT_EQ(caption == QStringLiteral("Error"), style == MessageStyle::Error)
            << text.toStdString();
        if (style == MessageStyle::Information || style == MessageStyle::Error) {
            return MessageAnswer::Ok;
        }
        if (whileAsking) {
            std::exchange(whileAsking, nullptr)();
        }
        if (answers.empty()) {
            ++unexpected;
            return MessageAnswer::No;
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
            ++unexpected;
            return std::nullopt;
        }
        std::optional<QString> name = saveNames.front();
        saveNames.pop_front();
        return name;
    }

    bool OpenDocument(const QString& path) override {
        opened.push_back(path);
        return opens;
    }
};

}  // namespace kestrova::test
