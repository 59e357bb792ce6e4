// A run over a file that already holds a whole harvest: stopping it says what the file will then
// hold and how to finish it.
#include <QTest>

#include "run_fixture.h"

namespace kestrova::test {
namespace {

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

const QString kReplacedLines = Utf8(
    "中断すると、ファイルには今回取得した分だけが残ります（前回の内容は残りません）。\n"
    "同じ条件でもう一度実行して「続きから」を選ぶと、残りを取得できます。");

struct StopCase {
    const char* name;
    bool fileThere;    // the chosen file held an earlier harvest
    bool closeWindow;  // stopped by closing the window, else by Cancel
};

void PrintTo(const StopCase& stopCase, std::ostream* out) {
    *out << stopCase.name;
}

class StopOverFileTest : public WindowRunTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopOverFileTest, TheStopQuestionTellsWhatAReplacedFileWillHold) {
    engine_.spotPause = std::chrono::milliseconds(200);
    engine_.journalFolder = Folder() / "state";
    ShownWindow();
    Tick({PairWithHits(3)});
    if (GetParam().fileThere) {
        WriteFileBytes(OutputFile(), Header() + "\"an earlier, whole harvest\"\r\n");
        dialogs_.replaceAnswers = {MessageAnswer::Yes};
    }
    dialogs_.answers.push_back(MessageAnswer::No);  // go on with the run
    dialogs_.answers.push_back(MessageAnswer::No);  // and do not open the file at its end
    Start(OutputFile());
    ASSERT_TRUE(WaitForFirstRow(OutputFile()));
    if (GetParam().closeWindow) {
        Window().close();
    } else {
        QTest::mouseClick(&CancelButton(), Qt::LeftButton);
    }
    ASSERT_FALSE(dialogs_.messages.empty());
    const QString asked = dialogs_.messages.back().text;
    QString expected = GetParam().closeWindow ? Utf8("取得処理の実行中ですが終了しますか？")
                                              : Utf8("取得処理を中断します。\nよろしいですか？");
    if (GetParam().fileThere) {
        expected = GetParam().closeWindow ? expected + QLatin1Char('\n') + kReplacedLines
                                          : Utf8("取得処理を中断します。\n") + kReplacedLines +
                                                Utf8("\nよろしいですか？");
    }
    EXPECT_EQ(asked, expected);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(dialogs_.replaceAsked.size(), GetParam().fileThere ? 1u : 0u);
    EXPECT_TRUE(dialogs_.answers.empty());
    EXPECT_EQ(dialogs_.unexpected, 0);
}

INSTANTIATE_TEST_SUITE_P(Stops, StopOverFileTest,
                         ::testing::Values(StopCase{"CancelOverAWholeFile", true, false},
                                           StopCase{"CloseOverAWholeFile", true, true},
                                           StopCase{"CancelOnANewFile", false, false},
                                           StopCase{"CloseOnANewFile", false, true}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace kestrova::test
