// Every word the window shows, in one place: the controls' captions, the questions and messages
// of a run, the status line and the time left, the words about the settings file and the guide.
// Written in Japanese from the engine's facts; the engine's English reasons stay for the command
// and its log, and show here only as the detail of an unexpected error.
#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <filesystem>
#include <vector>

#include "run/run.h"
#include "settings/resolved_settings.h"

namespace kestrova::words {

// The controls and the save dialog.
QString StartButton();   // "取得開始 (&R)"
QString CancelButton();  // "キャンセル (&C)"
QString SelectAllCategories();
QString SelectAllPrefectures();
QString IdleStatus();  // two ideographic spaces: the status line between runs
QString SaveDialogTitle();
QStringList SaveDialogFilters();  // CSV first, then the workbook
QString ProposedFileStem();       // "保険代理店一覧"
// 「取得先: HOST」, with the proxy the runs go through when there is one.
QString SiteLine(const std::string& host, const std::string& proxy);
// The start button's tooltip: the site line, the settings file that sets it, and how to change
// it.
QString SiteTooltip(const std::string& host, const std::string& proxy, const QString& settingsFile);
// The dialog 「取得先の設定」: its menu entry and button, its title.
QString SiteSettingsAction();  // "取得先の設定(&S)..."
QString SiteDialogTitle();
// Added to the unreachable site's message while the build's default site is in force.
QString NoSiteSetLines();
// One line showing the right form of the Host or Proxy value (`key`).
QString ExampleOfValue(const std::string& key);
// What the dialog was given cannot be used, with the right form; or tvr.ini could not be saved.
QString HostNotUsableMessage(const QString& typed);
QString ProxyNotUsableMessage(const QString& typed);
QString SiteNotSavedMessage(const QString& reason);
QString OkButton();
QString YesButton();
QString NoButton();

// Captions of the message boxes.
QString ErrorCaption();  // "Error"
QString ResumeCaption();
QString CancelCaption();
QString CloseCaption();
QString CompletionCaption();
QString NothingFoundCaption();
QString SetAsideCaption();  // "確認"

// Before a run.
QString NoCategoryMessage();
QString NoPrefectureMessage();
// No page file in the program's folder nor in the temp folder.
QString PageFileMessage(const QString& programFolder, const QString& tempFolder);
// Whether to continue the output file's stopped run, with its counts; asked instead of the
// replace question.
QString ResumeQuestion(const ResumeCheck& check);
// Whether to replace the chosen file (`fileName`, without its folder), which exists.
QString ReplaceQuestion(const QString& fileName);

// During a run. When the run replaces a file that held a whole harvest before it, the
// questions also say what a stop leaves in it.
QString CancelQuestion(bool replacingWholeFile = false);
QString CloseQuestion(bool replacingWholeFile = false);
// The status line a run starts with, until its first count.
QString StartStatus();
// "北海道 - 代理店 取得中 1/3件" ("全都道府県 - 全分類" for the whole site).
QString SearchStatus(const RunSnapshot& run);
// "サイトに接続できません。次の再試行 14:05:30", "サイトが混雑しています。次の再試行 14:05:30"
// (the local time of the next try).
QString WaitStatus(const RunWait& wait);
// "サイトが応答しません（14:05:30 から応答を待っています）": a request has had no answer for a
// while (the local time since which the site has not answered).
QString SilentStatus(std::chrono::system_clock::time_point since);
// "Excelブックを保存しています。…", and with a stop requested, that the run ends once it is
// saved.
QString WorkbookSavingStatus(bool stopRequested);
// The progress bar's tooltip (and the taskbar button's):
//   取得済み 120件（判明分 480件中）
//   経過時間 4分10秒
//   残り時間 約12分
QString TimeLeftText(const RunProgress& progress);

// After a run. The full path stands in the rows line up to this many characters; a longer one
// follows the file's name on a line of its own.
inline constexpr qsizetype kLongPathCharacters = 60;
// What was saved where, which pages could not be fetched, and whether to open the file.
QString CompletionQuestion(const RunResult& result, const QString& outputPath);
QString FileMissingMessage();
QString NothingFoundMessage();
// The site could not be reached: at once, or for longer than the outage limit after rows were
// written (which are kept, and named).
QString UnreachableMessage(const RunResult& result, const QString& outputPath);
// The site answered, but no search could be taken.
QString SearchesFailedMessage(const RunResult& result);
// The searches listed spots but not one spot page could be fetched: the file was left as it
// was, and the next run on it can continue.
QString SpotsFailedMessage(const RunResult& result, const QString& outputPath);
// The desktop has no program for the file.
QString OpenFailedMessage(const QString& outputPath);
// An output the run could not open: in use, folder missing, no permission, or otherwise.
QString OutputErrorMessage(RunError kind, const QString& outputPath);
// A run kept from starting because its journal cannot be kept in the state folder
// (RunError::Journal...): names that folder and what is wrong with it.
QString JournalErrorMessage(RunError kind, const QString& stateFolder);
// A journal path that held something else (a link, a pipe, a folder...), moved aside.
QString JournalSetAsideMessage(const JournalSetAside& aside);
// A run an error ended (RunOutcome::Failed); `pageFile` is the run's page file.
QString RunErrorMessage(const RunResult& result, const QString& outputPath,
                        const QString& pageFile);

// The settings file, told once the window is up: a file it could not read (kept as it is),
// values not valid, and Host or Proxy lines outside [Config]; and one that could not be saved.
std::vector<QString> SettingsMessages(const ResolvedSettings& settings);
QString SettingsNotSavedMessage(const QString& reason);

// The user guide for F1: not there, or no program to show it with.
QString GuideMissingMessage(const QString& guidePath);
QString GuideNotOpenedMessage(const QString& guidePath);

}  // namespace kestrova::words
