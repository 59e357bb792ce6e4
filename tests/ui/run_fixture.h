// A main window harvesting the simulated site on loopback, and what its runs must produce.
#pragma once

#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/cp932.h"
#include "testsite/expected_rows.h"
#include "testsite/site_server.h"
#include "ui/path_qstring.h"
#include "window_fixture.h"

namespace kestrova::test {

// What the window says for an output file another run is writing.
inline const QString kInUse = QString::fromUtf8(
    "選択されたファイルが他のアプリケーションで使用中の為\n開くことができませんでした。");

struct Pair {
    int prefecture;
    int category;
};

class WindowRunTest : public WindowTest {
  protected:
    // A small site: every search lists at most three spots.
    static const testsite::SiteModel& Model() {
        static const testsite::SiteModel model(testsite::SiteOptions{.maxHitsPerSearch = 3});
        return model;
    }

    void SetUp() override {
        engine_.siteHost = server_.Host();
        engine_.spotPause = std::chrono::milliseconds(5);
    }

    // The first pair whose search lists exactly `hits` spots.
    // The tvr.ini line that remembers `folder` as the save dialog's next one.
    static std::string LastFolderLine(const std::filesystem::path& folder) {
        return "LastFolder=" + QDir::toNativeSeparators(QStringFromPath(folder)).toStdString() +
               "\r\n";
    }
    static Pair PairWithHits(std::size_t hits) {
        for (int prefecture = 0; prefecture < 47; ++prefecture) {
            for (int category = 0; category < 9; ++category) {
                if (Model().SearchHits(prefecture, category).size() == hits) {
                    return {prefecture, category};
                }
            }
        }
        ADD_FAILURE() << "the site has no search with " << hits << " hits";
        return {};
    }

    // The query of a pair's search, as the site reads it: "&pref_code=01&category_code=...".
    static std::string Query(const Pair& pair) {
        char query[64];
        std::snprintf(query, sizeof query, "&pref_code=%02d&category_code=%s", pair.prefecture + 1,
                      testsite::SiteCategoryCode(pair.category).c_str());
        return query;
    }
    static std::string SearchTarget(const Pair& pair) {
        return "/search/spots?utf8=%E2%9C%93" + Query(pair) + "&commit=%E6%A4%9C%E7%B4%A2";
    }
    static std::vector<std::string> SpotIds(const Pair& pair) {
        return testsite::ExpectedSpotIds(Model(), Query(pair));
    }

    void Tick(const std::vector<Pair>& pairs) {
        for (const Pair& pair : pairs) {
            Prefectures().SetChecked(pair.prefecture, true);
            Categories().SetChecked(pair.category, true);
        }
    }

    std::filesystem::path OutputFile(const char* name = "out.csv") const {
        return Folder() / PathFromText(name);
    }

    // Clicks the start button and names `path` in the save dialog.
    void Start(const std::filesystem::path& path) {
        dialogs_.saveNames.push_back(QStringFromPath(path));
        endsBefore_ = Ends();
        QTest::mouseClick(&StartButton(), Qt::LeftButton);
    }

    // Until the run has ended (its worker's thread gone) and its completion has shown.
    bool WaitForEnd() {
        return QTest::qWaitFor([&] { return Ends() > endsBefore_; }, 30000);
    }

    // Until the output file holds at least one row.
    bool WaitForFirstRow(const std::filesystem::path& path) {
        return QTest::qWaitFor([&] { return Lines(ReadFile(path)).size() >= 2; }, 10000);
    }

    // Header and rows of a run over `prefectures` × `categories` (prefecture-major), as the site's
    // model says.
    std::string ExpectedCsv(const std::vector<int>& prefectures, const std::vector<int>& categories,
                            std::size_t rowLimit = SIZE_MAX) const {
        std::string csv = Header();
        std::size_t rows = 0;
        for (const int prefecture : prefectures) {
            for (const int category : categories) {
                for (const std::string& id : SpotIds({prefecture, category})) {
                    if (rows++ == rowLimit) {
                        return csv;
                    }
                    csv +=
                        testsite::CsvLine(*testsite::ExpectedFields(Model(), id, server_.Host()));
                }
            }
        }
        return csv;
    }

    // What a workbook of the same run must hold: the site's own texts, as UTF-8 CSV.
    std::string ExpectedCells(const std::vector<int>& prefectures,
                              const std::vector<int>& categories) const {
        std::vector<std::string> ids;
        for (const int prefecture : prefectures) {
            for (const int category : categories) {
                for (const std::string& id : SpotIds({prefecture, category}))
                    ids.push_back(id);
            }
        }
        return testsite::ExpectedCellsCsv(Model(), ids, server_.Host());
    }

    static std::string Header() { return testsite::ExpectedHeaderLine(); }

    static std::string ReadFile(const std::filesystem::path& path) {
        QFile file(QStringFromPath(path));
        if (!file.open(QIODevice::ReadOnly)) {
            return "<missing>";
        }
        return file.readAll().toStdString();
    }

    // A file cut short by a stop: the header and every row as the site gives it, the last one
    // whole too (a page that has arrived is read to its end). Returns the number of rows.
    static std::size_t ExpectStoppedRun(const std::string& written, const std::string& complete) {
        const std::vector<std::string> rows = Lines(written);
        const std::vector<std::string> expected = Lines(complete);
        EXPECT_GE(rows.size(), 2u) << "no row written";
        EXPECT_LE(rows.size(), expected.size());
        for (std::size_t i = 0; i < rows.size() && i < expected.size(); ++i) {
            EXPECT_EQ(rows[i], expected[i]) << "line " << i;
        }
        return rows.size() - 1;
    }

    // CR LF lines, each with its line end.
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t end = text.find("\r\n", start);
            const std::size_t next = end == std::string::npos ? text.size() : end + 2;
            lines.push_back(text.substr(start, next - start));
            start = next;
        }
        return lines;
    }

    void ExpectIdle(const QString& status = QString());

    bool TempFileLeft() const { return std::filesystem::exists(Folder() / "tmp.dat"); }

    static std::vector<QString> Texts(const std::vector<AskedMessage>& messages) {
        std::vector<QString> texts;
        for (const AskedMessage& message : messages) {
            texts.push_back(message.text);
        }
        return texts;
    }

    // The question a run with rows ends with, when no page failed and the path is short.
    static QString Done(std::size_t rows, const std::filesystem::path& path) {
        return QString::fromUtf8(
                   "代理店情報の取得が完了しました。\n%1件の代理店情報を「%2」に"
                   "保存しました。\n保存したファイルを開きますか？")
            .arg(rows)
            .arg(QStringFromPath(path));
    }
    static std::size_t RowCount(const std::string& csv) { return Lines(csv).size() - 1; }

    testsite::SiteServer server_{&Model()};

  private:
    int endsBefore_ = 0;
};

}  // namespace kestrova::test
