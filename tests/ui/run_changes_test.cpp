// A harvest into a file that holds an earlier one: the completion box tells what changed and
// where the report is.
#include "run_fixture.h"

namespace kestrova::test {
namespace {

TEST_F(WindowRunTest, TheCompletionBoxTellsWhatChangedSinceTheEarlierHarvest) {
    const Pair pair = PairWithHits(3);
    const std::vector<std::string> ids = SpotIds(pair);
    // The earlier harvest: the first entry not yet listed, the second with another phone number,
    // the third with another 更新日 alone, and an entry the site no longer lists.
    std::string earlier = Header();
    auto fields = *testsite::ExpectedFields(Model(), ids[1], server_.Host());
    fields[spot_column::kPhone] = "011-000-0000";
    earlier += testsite::CsvLine(fields);
    fields = *testsite::ExpectedFields(Model(), ids[2], server_.Host());
    fields[spot_column::kUpdated] = "2001";
    earlier += testsite::CsvLine(fields);
    fields[spot_column::kPageUrl] = "http://" + server_.Host() + "/spot/1";
    earlier += testsite::CsvLine(fields);
    const std::filesystem::path path = OutputFile("list.csv");
    WriteFileBytes(path, earlier);

    ShownWindow();
    Tick({pair});
    dialogs_.replaceAnswers = {MessageAnswer::Yes};
    dialogs_.answers = {MessageAnswer::No};
    Start(path);
    ASSERT_TRUE(WaitForEnd());
    ASSERT_EQ(LastResult().Outcome(), RunOutcome::RowsWritten);
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(
        dialogs_.messages[0].text,
        QString::fromUtf8("代理店情報の取得が完了しました。\n3件の代理店情報を「%1」に"
                          "保存しました。\n"
                          "前回の取得と比べて、新規 1件・削除 1件・変更 1件（更新日のみ "
                          "1件）\n"
                          "違いの一覧は同じフォルダーの「list_前回との違い.csv」にあります。\n"
                          "保存したファイルを開きますか？")
            .arg(QStringFromPath(path)));
    EXPECT_TRUE(std::filesystem::exists(OutputFile("list_前回との違い.csv")));
    EXPECT_EQ(ReadFile(path), ExpectedCsv({pair.prefecture}, {pair.category}));
    EXPECT_EQ(dialogs_.unexpected, 0);
}

}  // namespace
}  // namespace kestrova::test
