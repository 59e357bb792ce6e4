/*
 * Generates the whole directory in the constructor and afterwards only looks things up. For each
 * pair of prefecture and category a separately seeded generator decides the number of hits and
 * feeds a SpotBuilder, whose spots are appended to one vector. pairStart_ marks where each pair
 * begins, byId_ and allOrder_ hold indices into that vector, and the three lookups hand out
 * pointers into it. Draws in one pair do not disturb another pair's generator, but the ids come
 * from a serial shared by all pairs, so a changed hit count shifts the ids of later pairs.
 */
#include "testsite/site_model.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "site/item_lists.h"
#include "testsite/site_vocabulary.h"

namespace kestrova::testsite {
namespace {

constexpr int kPrefectureCount = static_cast<int>(kPrefectureItems.size());
constexpr int kCategoryCount = static_cast<int>(kCategoryItems.size());

// splitmix64: the same sequence on every platform, unlike the standard distributions.
class Rng {
  public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    // Each call advances the state by one step, so an added or removed draw changes every later
    // text of the same pair. The unsigned arithmetic wraps by definition.
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives 0 to bound - 1; the bound must be positive, as zero would divide by zero.
    int Below(int bound) { return static_cast<int>(Next() % static_cast<std::uint64_t>(bound)); }
    // Percent(85) holds for the draws 0 to 84.
    bool Percent(int percent) { return Below(100) < percent; }
    template <typename Array>
    std::string Pick(const Array& words) {
        // Takes exactly one draw; the table must not be empty.
        return std::string(words[static_cast<std::size_t>(Below(static_cast<int>(words.size())))]);
    }

  private:
    std::uint64_t state_;
};

// Builds text digit by digit, so leading zeros stay.
std::string Digits(Rng& rng, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text.push_back(static_cast<char>('0' + rng.Below(10)));
    return text;
}

// Holds for 0 to 99 only: 7 gives "07", while 100 would give a character that is not a digit.
std::string TwoDigits(int number) {
    return {static_cast<char>('0' + number / 10), static_cast<char>('0' + number % 10)};
}

// The marks real pages carry now and then; the first search's first spots carry one each.
enum class Quirk { None, Ampersand, Emoji, DoubleQuote, FullWidthSpace, MissingRows };

Quirk ForcedQuirk(int prefecture, int category, int position) {
    if (prefecture != 0 || category != 0 || position > 4)
        return Quirk::None;
    // Relies on the enumerators' order with None as 0: position 0 gives Ampersand and position 4
    // gives MissingRows.
    return static_cast<Quirk>(position + 1);
}

Quirk RandomQuirk(Rng& rng) {
    const int roll = rng.Below(100);
    // Rolls 0 to 4 select the five quirks, so each appears in about 1 spot in 100. A new
    // enumerator needs the 5 here and the limit in ForcedQuirk changed too.
    return roll < 5 ? static_cast<Quirk>(1 + roll) : Quirk::None;
}

// Builds the spots of one pair from the caller's generator, which it holds by reference: the
// generator must outlive it, and each spot continues the sequence where the last one stopped.
class SpotBuilder {
  public:
    SpotBuilder(Rng& rng, int prefecture, int category)
        : rng_(rng), prefecture_(prefecture), category_(category) {}

    SiteSpot Build(std::string id, Quirk quirk) {
        SiteSpot spot;
        spot.id = std::move(id);
        spot.prefecture = prefecture_;
        spot.category = category_;
        // City, town and insurers are drawn before the texts that share them: the name may use all
        // three, the address the city and town, the access line the town.
        const std::string city = CityName();
        const std::string town = rng_.Pick(kTowns);
        spot.insurers = Insurers();
        spot.name = Name(quirk, city + town, spot.insurers.front());
        spot.address = Address(city, town);
        spot.tel = Telephone();
        // A spot with missing rows stops at the first test and takes no draw here. Otherwise the
        // fax is the telephone number with its last digit drawn anew: 045-123-4567 may give
        // 045-123-4562.
        if (quirk != Quirk::MissingRows && rng_.Percent(85))
            spot.fax = spot.tel.substr(0, spot.tel.size() - 1) + std::to_string(rng_.Below(10));
        if (rng_.Percent(20))
            spot.homepage = "https://agency" + spot.id + ".example.com/";
        spot.hours = rng_.Pick(kHours);
        spot.holidays = rng_.Pick(kHolidays);
        spot.access = Access(town);
        if (quirk != Quirk::MissingRows)
            spot.parking = Parking();
        spot.services = rng_.Pick(kServices);
        spot.notes = rng_.Pick(kNotes);
        spot.commentLines = Comment(quirk);
        // Months run from 01 to 11 and days from 01 to 28, so every date exists in the calendar.
        spot.updated =
            "2026年" + TwoDigits(1 + rng_.Below(11)) + "月" + TwoDigits(1 + rng_.Below(28)) + "日";
        return spot;
    }

  private:
    std::string CityName() { return rng_.Pick(kCities[static_cast<std::size_t>(prefecture_)]); }

    std::vector<Insurer> Insurers() {
        std::vector<Insurer> insurers;
        const int first = rng_.Below(static_cast<int>(kInsurers.size()));
        const int count = rng_.Percent(20) ? 2 : 1;
        for (int i = 0; i < count; ++i) {
            // A second insurer is the next one in the table, wrapping from the last to the first,
            // so no extra draw is needed.
            const auto& words = kInsurers[static_cast<std::size_t>(first + i) % kInsurers.size()];
            insurers.push_back({std::string(words.nameJa), std::string(words.nameEn)});
        }
        return insurers;
    }

    // `place` is the city and town, for the names of an insurer's own offices.
    std::string Name(Quirk quirk, const std::string& place, const Insurer& insurer) {
        const std::string stem = rng_.Pick(kNameStems);
        // The entity is stored as written here, not as a bare "&". This form replaces the
        // category's usual name, whichever category the spot has.
        if (quirk == Quirk::Ampersand)
            return "株式会社" + stem + "&amp;" + rng_.Pick(kNameStems) + "パートナーズ";
        // The insurer's short form comes from the first insurer, the one Build passes in.
        std::string name = CategoryName(stem, place, ShortName(insurer));
        if (quirk == Quirk::FullWidthSpace)
            name += "　";  // the site keeps a trailing ideographic space
        return name;
    }

    static std::string ShortName(const Insurer& insurer) {
        // An Insurer is matched to its table entry by its Japanese name; without a match the full
        // name stands in.
        for (const auto& words : kInsurers) {
            if (words.nameJa == insurer.nameJa)
                return std::string(words.shortName);
        }
        return insurer.nameJa;
    }

    std::string CategoryName(const std::string& stem, const std::string& place,
                             const std::string& insurer) {
        // The cases are category indices, not the site's codes: index 6 is code "08", and index 8,
        // code "99", takes the default.
        switch (category_) {
            case 0: {
                static constexpr std::array<std::string_view, 5> kForms = {
                    "保険サービス", "保険事務所", "総合保険", "保険プラザ", "エージェンシー"};
                // Only this case draws again, once for the form and once for the company type; the
                // others use the stem already drawn or the insurer.
                const std::string form = rng_.Pick(kForms);
                return rng_.Percent(50) ? "株式会社" + stem + form : "有限会社" + stem + form;
            }
            case 1:
                return insurer + " 事故受付センター " + std::string(kPrefectureItems[prefecture_]);
            case 2:
                return insurer + " 保険金お支払センター";
            case 3:
                return "一般社団法人" + stem + "保険協会";
            case 4:
                return insurer + " " + place + "支店";
            case 5:
                return "株式会社" + stem + "オートサービス";
            case 6:
                return insurer + " " + place + "サービスセンター";
            case 7:
                return stem + "健康保険組合";
            default:
                return stem + "ライフプランニング";
        }
    }

    std::string Address(const std::string& city, const std::string& town) {
        std::string address = "〒" + Digits(rng_, 3) + "-" + Digits(rng_, 4) + " " +
                              std::string(kPrefectureItems[prefecture_]) + city + town +
                              std::to_string(1 + rng_.Below(5)) + "丁目" +
                              std::to_string(1 + rng_.Below(20)) + "-" +
                              std::to_string(1 + rng_.Below(30));
        if (rng_.Percent(50))  // the site separates the building with an ideographic space
            address += "　" + rng_.Pick(kBuildings) + std::to_string(1 + rng_.Below(9)) + "階";
        return address;
    }

    std::string Telephone() {
        // 11 + Below(89) stays within 11 to 99, so the area part has three digits with its zero,
        // as in 045-123-4567.
        return "0" + std::to_string(11 + rng_.Below(89)) + "-" + Digits(rng_, 3) + "-" +
               Digits(rng_, 4);
    }

    std::string Access(const std::string& town) {
        const std::string minutes = std::to_string(1 + rng_.Below(15));
        return rng_.Percent(70) ? town + "駅から徒歩" + minutes + "分"
                                : town + "バス停下車 徒歩" + minutes + "分";
    }

    std::string Parking() {
        switch (rng_.Below(3)) {
            case 0:
                return "あり（" + std::to_string(1 + rng_.Below(20)) + "台）";
            case 1:
                return "なし";
            default:
                return "近隣にコインパーキングあり";
        }
    }

    std::vector<std::string> Comment(Quirk quirk) {
        std::vector<std::string> lines{rng_.Pick(kComments)};
        if (rng_.Percent(40))
            lines.push_back(rng_.Pick(kComments));
        // The quirks alter the first line after the draws are done, so they leave the number of
        // draws unchanged. The emoji is appended, while the quoted text replaces the line.
        if (quirk == Quirk::Emoji)
            lines.front() += "\xF0\x9F\x98\x8A";  // U+1F60A, beyond the 16-bit range
        if (quirk == Quirk::DoubleQuote)
            lines.front() = "\"安心\"と\"信頼\"をお届けします。";
        return lines;
    }

    Rng& rng_;
    int prefecture_;
    int category_;
};

// Texts a spreadsheet that guesses types would change: codes with leading zeros and a code too
// long for a number, texts that read as formulas, dates, times, fractions, percentages, negative
// numbers and booleans, an emoji, and the file format's own escape form; and a spot whose name
// and hours hold characters CP932 lacks. They follow the generated spots of 北海道 × 代理店, so
// no other spot changes.
std::vector<SiteSpot> SpreadsheetTraps() {
    const Insurer insurer{std::string(kInsurers[0].nameJa), std::string(kInsurers[0].nameEn)};
    // The other two traps start as copies of this one and then overwrite their texts, but not the
    // insurers. A field added here therefore carries over to them unless they set it too.
    SiteSpot leadingZeros;
    leadingZeros.id = "0012";
    leadingZeros.name = "=1+2";
    leadingZeros.insurers = {insurer};
    leadingZeros.address = "〒060-0001 北海道札幌市中央区北一条西2丁目1-1";
    leadingZeros.tel = "0312345678";
    leadingZeros.fax = "0612345678";
    leadingZeros.hours = "9:00";
    leadingZeros.holidays = "1/2";
    leadingZeros.access = "10%";
    leadingZeros.parking = "(5)";
    leadingZeros.services = "TRUE";
    leadingZeros.notes = "=HYPERLINK(\"http://example.com/\",\"ここをクリック\")";
    leadingZeros.commentLines = {"お気軽にどうぞ\xF0\x9F\x98\x80"};
    leadingZeros.updated = "2024年05月12日";

    SiteSpot longCode = leadingZeros;
    longCode.id = "12345678901234567890";
    longCode.name = "0012";
    longCode.address = "〒060-0002 北海道札幌市中央区北二条西3丁目";
    longCode.tel = "-5";
    longCode.fax = "+81 3 1234 5678";
    longCode.hours = "2024-05-12";
    longCode.holidays = "1e5";
    longCode.access = "@SUM(1,2)";
    longCode.parking = "1,234";
    longCode.services = "FALSE";
    longCode.notes = "_x0041_ は A ではありません";
    longCode.commentLines = {"令和6年5月12日", "12:30:45"};
    longCode.updated = "5月12日";

    // Characters CP932 has no code for (鷗, 𠮷 beyond U+FFFF, 剝, 頰, 𩸽) and characters it
    // holds only as full-width look-alikes (〜 − ‖ ¢ £ ¬): a workbook keeps them all.
    SiteSpot uncommonCharacters = leadingZeros;
    uncommonCharacters.id = "0330";
    uncommonCharacters.name = "有限会社森鷗外𠮷田保険事務所";
    uncommonCharacters.address = "〒060-0003 北海道札幌市中央区北三条西4丁目";
    uncommonCharacters.tel = "011-222-3333";
    uncommonCharacters.fax = "011-222-3334";
    uncommonCharacters.hours = "平日 9:00〜17:00 − ‖ ¢£¬ 剝 頰 𩸽";
    uncommonCharacters.holidays = "土日祝";
    uncommonCharacters.access = "札幌駅から徒歩5分";
    uncommonCharacters.parking = "なし";
    uncommonCharacters.services = "保険相談";
    uncommonCharacters.notes = "代表 森 鷗外";
    uncommonCharacters.commentLines = {"お気軽にどうぞ"};
    uncommonCharacters.updated = "2026年04月01日";
    return {leadingZeros, longCode, uncommonCharacters};
}

// Six-digit ids that look scattered: k × 7919 is a bijection modulo 900000.
std::string SpotId(std::size_t serial) {
    // Serial 0 gives 104321 and serial 1 gives 112240. Ids are unique up to 900000 spots and
    // always have six digits, so they cannot collide with the traps' ids of four and twenty
    // digits.
    return std::to_string(100000 + (serial * 7919 + 4321) % 900000);
}

}  // namespace

SiteModel::SiteModel(const SiteOptions& options) : options_(options) {
    std::size_t serial = 0;
    // One place more than there are pairs, for the closing entry that ends the last pair.
    pairStart_.reserve(kPrefectureCount * kCategoryCount + 1);
    for (int prefecture = 0; prefecture < kPrefectureCount; ++prefecture) {
        for (int category = 0; category < kCategoryCount; ++category) {
            // The pair's number goes into the upper 32 bits of the seed, so every pair starts from
            // a different state. Counting from 1 keeps the first pair from using the bare seed.
            Rng rng(options.seed ^
                    (static_cast<std::uint64_t>(prefecture * kCategoryCount + category + 1) << 32));
            // The maximum itself can be drawn, hence + 1; a maximum of -1 would pass a bound of
            // zero.
            int hits = rng.Below(options.maxHitsPerSearch + 1);
            // Six hits make room for all five forced quirks and one more spot. A lower maximum
            // wins: with 4, this pair gets 4 hits.
            if (prefecture == 0 && category == 0)
                hits = std::max(hits, std::min(6, options.maxHitsPerSearch));
            // Recorded before any spot is added, so a pair without hits has the same start as the
            // next pair and yields an empty range.
            pairStart_.push_back(entries_.size());
            SpotBuilder builder(rng, prefecture, category);
            for (int position = 0; position < hits; ++position) {
                Quirk quirk = ForcedQuirk(prefecture, category, position);
                // A forced quirk takes no draw; only the other positions roll for one.
                if (quirk == Quirk::None)
                    quirk = RandomQuirk(rng);
                entries_.push_back(builder.Build(SpotId(serial++), quirk));
            }
            // The traps are added before the next pair's start is recorded, which makes them part
            // of this search. They use no serial, so the generated ids stay the same with or
            // without them.
            if (prefecture == 0 && category == 0 && options.spreadsheetTraps) {
                for (SiteSpot& spot : SpreadsheetTraps())
                    entries_.push_back(std::move(spot));
            }
        }
    }
    pairStart_.push_back(entries_.size());
    // Runs once all spots are in place, since it records their final positions. emplace would keep
    // the first spot if an id came twice.
    for (std::size_t i = 0; i < entries_.size(); ++i)
        byId_.emplace(entries_[i].id, i);
    allOrder_.resize(entries_.size());
    for (std::size_t i = 0; i < allOrder_.size(); ++i)
        allOrder_[i] = i;
    // Ids are compared as text, not as numbers: "0330" comes before "104321", and
    // "12345678901234567890" before "200000".
    std::sort(allOrder_.begin(), allOrder_.end(),
              [this](std::size_t a, std::size_t b) { return entries_[a].id < entries_[b].id; });
}

// Null for an unknown id; otherwise the pointer refers to the model's own storage and is valid
// only while the model lives.
const SiteSpot* SiteModel::FindSpot(const std::string& id) const {
    const auto found = byId_.find(id);
    return found == byId_.end() ? nullptr : &entries_[found->second];
}

std::vector<const SiteSpot*> SiteModel::SearchHits(int prefecture, int category) const {
    std::vector<const SiteSpot*> hits;
    // Also catches the -1 that query parsing gives for an unknown code, before it could index
    // pairStart_.
    if (prefecture < 0 || prefecture >= kPrefectureCount || category < 0 ||
        category >= kCategoryCount)
        return hits;
    // Must number the pairs as the constructor's nested loops do: with nine categories, prefecture
    // 12 and category 6 give 12 × 9 + 6 = 114. Entry 115 then ends the range.
    const auto pair = static_cast<std::size_t>(prefecture * kCategoryCount + category);
    for (std::size_t i = pairStart_[pair]; i < pairStart_[pair + 1]; ++i)
        hits.push_back(&entries_[i]);
    return hits;
}

std::vector<const SiteSpot*> SiteModel::AllHits() const {
    std::vector<const SiteSpot*> hits;
    hits.reserve(allOrder_.size());
    for (std::size_t index : allOrder_)
        hits.push_back(&entries_[index]);
    return hits;
}

const SiteModel& DefaultSiteModel() {
    // Built on the first call and shared by all later ones; the language makes that first
    // initialization thread-safe.
    static const SiteModel model;
    return model;
}

std::string SiteCategoryCode(int category) {
    static constexpr std::array<std::string_view, 9> kCodes = {"01", "02", "03", "04", "05",
                                                               "06", "08", "09", "99"};
    // An index out of range gives an empty code. Query parsing searches these codes to turn one
    // back into its index, so they must stay distinct and in index order.
    if (category < 0 || category >= static_cast<int>(kCodes.size()))
        return {};
    return std::string(kCodes[static_cast<std::size_t>(category)]);
}

}  // namespace kestrova::testsite
