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
    // The filter chosen in each of the next save dialogs; none left: the one it opened on.
    std::deque<int> saveFilters;
    // Runs while a question is open, before it is answered (the user doing something meanwhile).
    std::function<void()> whileAsking;
    // Runs for every box (not the replace question) while it is open: what the user sees behind.
    std::function<void(const AskedMessage&)> behindEachBox;
    int unexpected = 0;
    // Whether the desktop finds a program for the file the user asks to open.
    bool opens = true;
    // Whether the user presses the action button of the next boxes that offer one (else OK).
    std::deque<bool> actions;
    // What the user confirms in the next site settings dialogs; nothing: cancelled. None left:
    // cancelled, and counted as unexpected.
    std::deque<std::optional<SiteDialogValues>> siteAnswers;
    // Runs when the next site settings dialog opens, before it is answered.
    std::function<void()> whileAskingSite;

    // The answers to the next questions whether to replace an existing file, which the window
    // asks after the save dialog, in the save dialog's caption (as the dialog itself would);
    // recorded in `replaceAsked`, not in `messages`. None left: answered No, and unexpected.
    std::deque<MessageAnswer> replaceAnswers;
    std::vector<QString> replaceAsked;

    std::vector<AskedMessage> messages;
    std::vector<QString> proposedNames;
    std::vector<SaveDialogSettings> saveDialogs;
    std::vector<QString> opened;
    std::vector<QString> offeredActions;              // the action of each box that offered one
    std::vector<SiteDialogValues> siteDialogsOpened;  // the values each site dialog opened on
    std::vector<SiteDialogSettings> siteDialogSettings;

    MessageAnswer ShowMessage(const QString& text, const QString& caption,
                              MessageStyle style) override {
        if (caption == QString::fromUtf8("取得情報の保存先を指定してください")) {
            EXPECT_EQ(style, MessageStyle::QuestionNoDefault) << text.toStdString();
            replaceAsked.push_back(text);
            if (replaceAnswers.empty()) {
                ++unexpected;
                return MessageAnswer::No;
            }
            const MessageAnswer answer = replaceAnswers.front();
            replaceAnswers.pop_front();
            return answer;
        }
        messages.push_back({text, caption, style});
        if (behindEachBox) {
            behindEachBox(messages.back());
        }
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

    std::optional<SaveDialogAnswer> AskSaveFileName(const SaveDialogSettings& settings,
                                                    const QString& proposedName) override {
        saveDialogs.push_back(settings);
        proposedNames.push_back(proposedName);
        if (saveNames.empty()) {
            ++unexpected;
            return std::nullopt;
        }
        const std::optional<QString> name = saveNames.front();
        saveNames.pop_front();
        int filter = settings.chosenFilter;
        if (!saveFilters.empty()) {
            filter = saveFilters.front();
            saveFilters.pop_front();
        }
        if (!name) {
            return std::nullopt;
        }
        return SaveDialogAnswer{*name, filter};
    }

    void OpenDocument(const QString& path, QObject* /*context*/,
                      std::function<void()> failed) override {
        opened.push_back(path);
        if (!opens) {
            failed();
        }
    }

    MessageAnswer ShowErrorWithAction(const QString& text, const QString& action) override {
        messages.push_back({text, QStringLiteral("Error"), MessageStyle::Error});
        offeredActions.push_back(action);
        if (actions.empty()) {
            return MessageAnswer::Ok;
        }
        const bool chosen = actions.front();
        actions.pop_front();
        return chosen ? MessageAnswer::Yes : MessageAnswer::Ok;
    }

    std::optional<SiteDialogValues> AskSiteSettings(const SiteDialogValues& current,
                                                    const SiteDialogSettings& settings) override {
        siteDialogsOpened.push_back(current);
        siteDialogSettings.push_back(settings);
        if (whileAskingSite) {
            std::exchange(whileAskingSite, nullptr)();
        }
        if (siteAnswers.empty()) {
            ++unexpected;
            return std::nullopt;
        }
        const std::optional<SiteDialogValues> answer = siteAnswers.front();
        siteAnswers.pop_front();
        return answer;
    }
};

}  // namespace kestrova::test
