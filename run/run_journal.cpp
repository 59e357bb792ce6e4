/*
 * Keeps a run's journal, a text file with one checksummed line per record, from which an
 * interrupted run can be resumed. The first whole line is the key (output path, site, format,
 * selection); later lines are replayed in order, so a newer record about a search or spot updates
 * an older one. Writing goes through Append and Record, reading through ParseJournal, FieldsOfLine
 * and TakeRecord, and both sides must agree on the order of fields. A writer calls Lock first, may
 * read Previous, and calls StartAfresh before the first record of a new journal.
 */
#include "run/run_journal.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>

#include "common/own_file.h"
#include "common/path_text.h"
#include "output/run_output.h"
#include "site/item_lists.h"
#include "site/selection.h"
#include "site/site_urls.h"

namespace kestrova {
namespace {

constexpr const char* kMagic = "kestrova-run-journal";
// KeyOf compares this exactly, so raising it makes ParseJournal give nothing for every journal
// written before.
constexpr const char* kJournalVersion = "1";
// A power cut loses at most the records of the last second: they are fetched again.
constexpr std::chrono::seconds kSyncEvery{1};

// FNV-1a in 32 bits: it finds torn or damaged lines, not deliberate changes. The cast to unsigned
// char keeps bytes above 127 from being sign-extended, so the result does not depend on whether
// char is signed.
std::uint32_t Checksum(std::string_view text) {
    std::uint32_t hash = 2166136261u;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

// Fills the digits from the last to the first, with leading zeros: Hex(0x1a, 4) gives "001a".
// Digits that do not fit are dropped from the front, so `digits` must suit the width of the value.
std::string Hex(std::uint64_t value, int digits) {
    std::string text(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        text[static_cast<std::size_t>(i)] = "0123456789abcdef"[value & 0xF];
    return text;
}

// Fields are joined by tabs; a tab, a line end or a backslash inside one is escaped, so one
// record is always one line.
std::string Escaped(std::string_view field) {
    std::string text;
    for (const char c : field) {
        switch (c) {
            case '\\':
                text += "\\\\";
                break;
            case '\t':
                text += "\\t";
                break;
            case '\n':
                text += "\\n";
                break;
            case '\r':
                text += "\\r";
                break;
            default:
                text += c;
        }
    }
    return text;
}

// Undoes Escaped. A raw tab can only be a separator, because one inside a field was written as a
// backslash and a "t". A backslash before any other character gives that character, which turns a
// doubled backslash back into one. Even an empty line gives one (empty) field, so callers may read
// fields[0].
std::vector<std::string> SplitFields(std::string_view line) {
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\t') {
            fields.emplace_back();
        } else if (c == '\\' && i + 1 < line.size()) {
            const char next = line[++i];
            fields.back() += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// An empty list gives an empty text, which NumbersOf reads back as an empty list.
std::string JoinNumbers(const std::vector<std::int32_t>& numbers) {
    std::string text;
    for (const std::int32_t number : numbers)
        text += (text.empty() ? "" : ",") + std::to_string(number);
    return text;
}

// A selection as --area and --category take it: the prefectures' numbers and names, the
// categories' codes and names ("13 東京都,14 神奈川県"); "all" when every item is selected.
template <std::size_t N>
std::string ItemsAsTyped(const std::vector<std::int32_t>& positions,
                         const std::array<std::string_view, N>& items,
                         std::string (*codeOf)(std::int32_t)) {
    // Decided by the count alone, so the positions are taken to be distinct.
    if (positions.size() == N)
        return "all";
    std::string text;
    for (const std::int32_t position : positions) {
        text += text.empty() ? "" : ",";
        text += codeOf(position);
        // Positions can come from a journal, where NumbersOf sets no upper limit; one outside the
        // list is shown by its code without a name.
        if (position >= 0 && static_cast<std::size_t>(position) < N)
            text += " " + std::string(items[static_cast<std::size_t>(position)]);
    }
    return text;
}

// Positions count from 0 and the numbers shown from 1: position 12 is shown as 13.
std::string PrefecturesAsTyped(const std::vector<std::int32_t>& positions) {
    return ItemsAsTyped(positions, kPrefectureItems,
                        [](std::int32_t position) { return std::to_string(position + 1); });
}

std::string CategoriesAsTyped(const std::vector<std::int32_t>& positions) {
    return ItemsAsTyped(positions, kCategoryItems, [](std::int32_t position) {
        return position >= 0 ? CategoryCode(position) : std::to_string(position + 1);
    });
}

// The whole text must be a number from 0 to the 32-bit maximum. "12x" fails because parsing stops
// before the end, an empty text and an overflow fail with an error, and "-1" is refused by the
// last test.
std::optional<std::int32_t> NumberOf(std::string_view text) {
    std::int32_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || number < 0)
        return std::nullopt;
    return number;
}

// One bad number refuses the whole list, so a selection is never compared in part. "3,12" gives
// {3, 12}: each turn reads up to the comma and goes on behind it.
std::optional<std::vector<std::int32_t>> NumbersOf(std::string_view text) {
    std::vector<std::int32_t> numbers;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::optional<std::int32_t> number = NumberOf(text.substr(0, comma));
        if (!number)
            return std::nullopt;
        numbers.push_back(*number);
        text = comma == text.npos ? std::string_view() : text.substr(comma + 1);
    }
    return numbers;
}

// The checksum covers the escaped payload without the tab before the checksum itself, exactly the
// part FieldsOfLine checks. The first field must not be empty: an empty payload is what tells the
// loop to put no tab before the next field.
std::string Record(const std::vector<std::string>& fields) {
    std::string payload;
    for (const std::string& field : fields)
        payload += (payload.empty() ? "" : "\t") + Escaped(field);
    return payload + "\t" + Hex(Checksum(payload), 8) + "\n";
}

// The fields of one whole line whose checksum holds; nothing for a torn or damaged one.
std::optional<std::vector<std::string>> FieldsOfLine(std::string_view line) {
    // The checksum holds no tab, so the last tab of the line always separates it from the payload.
    const std::size_t tab = line.rfind('\t');
    if (tab == line.npos || line.substr(tab + 1) != Hex(Checksum(line.substr(0, tab)), 8))
        return std::nullopt;
    return SplitFields(line.substr(0, tab));
}

// The order here must be the one StartAfresh writes: magic, version, output path, host, format,
// categories, prefectures.
std::optional<JournalKey> KeyOf(const std::vector<std::string>& fields) {
    if (fields.size() != 7 || fields[0] != kMagic || fields[1] != kJournalVersion)
        return std::nullopt;
    const std::optional<OutputFormat> format = FormatNamed(fields[4]);
    auto categories = NumbersOf(fields[5]);
    auto prefectures = NumbersOf(fields[6]);
    if (!format || !categories || !prefectures)
        return std::nullopt;
    return JournalKey{fields[2], fields[3], *format, std::move(*categories),
                      std::move(*prefectures)};
}

// A spot's row: its kind and URL, the 17 CSV fields, then the 17 workbook cells. A record
// without the cells (an older journal's) gives none: the spot is fetched again, so that a resumed
// workbook holds the site's text as an uninterrupted run's does.
std::optional<SpotRecord> RecordOf(const std::vector<std::string>& fields) {
    constexpr auto kColumns = static_cast<std::size_t>(kSpotColumnCount);
    // With 17 columns a record has 2 + 34 = 36 fields: the CSV fields are at 2 to 18 and the cells
    // at 19 to 35.
    if (fields.size() != 2 + 2 * kColumns)
        return std::nullopt;
    SpotRecord record;
    std::copy(fields.begin() + 2, fields.begin() + 2 + kColumns, record.fields.begin());
    std::copy(fields.begin() + 2 + kColumns, fields.end(), record.cells.begin());
    return record;
}

// Applies one record to what the earlier ones gave. A kind it does not know, or one with the wrong
// number of fields, changes nothing but `finished`.
void TakeRecord(JournalContent& content, const std::vector<std::string>& fields) {
    const std::string& kind = fields[0];
    // Set anew by every record, so only a "finished" that is the last readable record counts: a
    // run that goes on writing to a finished journal makes it unfinished again.
    content.finished = kind == "finished" && fields.size() == 1;
    const bool morePages = fields.size() == 4 && fields[3] == "more";
    if (kind == "search" && (fields.size() == 3 || morePages)) {
        // The newest count replaces the older one. A search recorded first with "more" and later
        // without it is thereby no longer partly read.
        if (const auto search = NumberOf(fields[1]), links = NumberOf(fields[2]); search && links) {
            content.searchSpots[*search] = *links;
            if (morePages)
                content.searchesPartlyRead.insert(*search);
            else
                content.searchesPartlyRead.erase(*search);
        }
    } else if (kind == "listed" && fields.size() >= 3) {
        // A first page starts the search's list afresh (a resumed run lists it again).
        if (const auto search = NumberOf(fields[1]), before = NumberOf(fields[2]);
            search && before) {
            std::vector<std::string>& list = content.searchLists[*search];
            if (*before == 0)
                list.clear();
            list.insert(list.end(), fields.begin() + 3, fields.end());
        }
    } else if (kind == "started" && fields.size() == 2) {
        if (std::int64_t seconds = 0;
            std::from_chars(fields[1].data(), fields[1].data() + fields[1].size(), seconds).ec ==
            std::errc())
            content.started = std::chrono::system_clock::time_point(std::chrono::seconds(seconds));
    } else if (kind == "failed" && fields.size() == 2) {
        // The last readable record for a URL wins: a failure replaces a row kept earlier, and a
        // row recorded later replaces the failure.
        content.spots[fields[1]] = JournalSpot{};
    } else if (kind == "entry" || kind == "other") {
        std::optional<SpotRecord> record = RecordOf(fields);
        // A row with the wrong number of fields is passed over, and whatever was known of the URL
        // before stays.
        if (record)
            content.spots[fields[1]] = {kind == "entry" ? SpotState::Entry : SpotState::NotEntry,
                                        std::move(*record)};
    }
}

// Nothing comes back when no line is whole, or when the first whole line is not a key. A damaged
// key line is skipped like any other, but then the record after it is tried as the key and
// refused, so the journal as a whole is not used.
std::optional<JournalContent> ParseJournal(std::string_view text) {
    std::optional<JournalContent> content;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == text.npos)
            break;  // a record cut off by a kill: never written whole
        const auto fields = FieldsOfLine(text.substr(0, end));
        text.remove_prefix(end + 1);
        if (!fields)
            continue;
        if (!content) {
            const std::optional<JournalKey> key = KeyOf(*fields);
            if (!key)
                return std::nullopt;
            content.emplace();
            content->key = *key;
        } else {
            TakeRecord(*content, *fields);
        }
    }
    return content;
}

// Works from any position of the stream and leaves it at the end. The seek is also what C requires
// between reading a stream and writing to it, as happens when Previous is followed by Append.
std::string ReadAll(std::FILE* file) {
    std::string text;
    std::fseek(file, 0, SEEK_SET);
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    std::fseek(file, 0, SEEK_END);
    return text;
}

// Makes different spellings of one path equal, so that they lead to the same journal:
// "out/../a.csv" and "a.csv" give the same text. The normalising is done on the text only, so a
// link and its target remain different paths.
std::string AbsoluteText(const std::filesystem::path& path) {
    std::error_code ignored;
    return PathText(std::filesystem::absolute(path, ignored).lexically_normal());
}

}  // namespace

JournalKey JournalKeyFor(const std::filesystem::path& outputPath, const std::string& host,
                         OutputFormat format, const Selection& selection) {
    JournalKey key{AbsoluteText(outputPath), host, format, {}, {}};
    for (const SelectedItem& item : selection.categories)
        key.categories.push_back(item.index);
    for (const SelectedItem& item : selection.prefectures)
        key.prefectures.push_back(item.index);
    return key;
}

// Spots read without an entry count as well: their page was fetched, and only failures remain to
// be done.
std::int32_t JournalContent::SpotsFetched() const {
    std::int32_t fetched = 0;
    for (const auto& [url, spot] : spots)
        fetched += spot.state != SpotState::Failed ? 1 : 0;
    return fetched;
}

// Known links less the spots fetched, but never fewer than the failures on record. With searches
// of 30 and 20 links, 45 spots fetched and 3 failed, it gives max(5, 3) = 5. Had the second search
// been listed again with 10 links, it would give max(-5, 3) = 3.
std::int32_t JournalContent::SpotsLeft() const {
    std::int64_t known = 0;
    for (const auto& [search, links] : searchSpots)
        known += links;
    std::int64_t failed = 0;
    for (const auto& [url, spot] : spots)
        failed += spot.state == SpotState::Failed ? 1 : 0;
    // A spot listed by two searches has one record: the known count is an upper bound.
    return static_cast<std::int32_t>(std::max(known - SpotsFetched(), failed));
}

// A search counts as unread when it has no record or when its last record said that more pages
// follow.
bool JournalContent::SomeSearchesUnread() const {
    return !finished &&
           (searchSpots.size() < SearchCount(key.categories.size(), key.prefectures.size()) ||
            !searchesPartlyRead.empty());
}

// Counts only searches without any record. A partly read one has a record, so this can be 0 while
// SomeSearchesUnread is true. The lower limit of 0 covers a journal with more search numbers than
// its key allows.
std::int32_t JournalContent::SearchesUnread() const {
    if (finished)
        return 0;
    const std::int64_t searches = SearchCount(key.categories.size(), key.prefectures.size());
    return static_cast<std::int32_t>(
        std::max<std::int64_t>(0, searches - static_cast<std::int64_t>(searchSpots.size())));
}

bool JournalContent::HasFailures() const {
    for (const auto& [url, spot] : spots) {
        if (spot.state == SpotState::Failed)
            return true;
    }
    return false;
}

// The name is a 64-bit FNV-1a hash of the absolute path, so it has a fixed length and no
// characters a file name could not hold. Two paths could share a hash, which is why readers also
// compare the path stored in the key.
std::filesystem::path JournalPathFor(const std::filesystem::path& folder,
                                     const std::filesystem::path& outputPath) {
    const std::string text = AbsoluteText(outputPath);
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return folder / ("run-" + Hex(hash, 16) + ".journal");
}

std::optional<JournalContent> ReadJournal(const std::filesystem::path& folder,
                                          const std::filesystem::path& outputPath) {
    const OwnFileOpen in = OpenOwnFile(JournalPathFor(folder, outputPath), OwnFileMode::Read);
    if (!in.file)
        return std::nullopt;
    std::optional<JournalContent> content = ParseJournal(ReadAll(in.file.get()));
    // Guards against another output file whose path has the same hash.
    if (content && content->key.outputPath != AbsoluteText(outputPath))
        return std::nullopt;
    return content;
}

// The file name holds only a hash, so the output path can be learned only from the key inside.
std::optional<std::string> JournalOutputPath(const std::filesystem::path& journalFile) {
    // Never through a link, nor anything but a file of this user's own.
    const OwnFileOpen in = OpenOwnFile(journalFile, OwnFileMode::Read);
    if (!in.file)
        return std::nullopt;
    const std::optional<JournalContent> content = ParseJournal(ReadAll(in.file.get()));
    if (!content)
        return std::nullopt;
    return content->key.outputPath;
}

// Only asks: the file is opened for reading and let go, whereas Lock moves such a file aside.
std::string JournalNotOwn(const std::filesystem::path& folder,
                          const std::filesystem::path& outputPath) {
    return OpenOwnFile(JournalPathFor(folder, outputPath), OwnFileMode::Read).notOwn;
}

bool JournalInUse(const std::filesystem::path& folder, const std::filesystem::path& outputPath) {
    // Held for a moment only: the lock goes with the file when this returns.
    const Result<LockedFile> file = LockedFile::OpenOwn(JournalPathFor(folder, outputPath), false);
    // Any other failure to open also answers false, so false does not mean that a journal exists.
    return !file && file.Error().kind == RunError::OutputBusy;
}

// Tells the first difference only, and an empty text when the keys match. The selections are
// compared as ordered lists, so the same items in another order count as different.
std::string JournalDifference(const JournalContent& content, const JournalKey& key) {
    if (content.key.outputPath != key.outputPath)
        return "the journal is for another file, " + content.key.outputPath;
    if (content.key.host != key.host)
        return "the interrupted run was on the site " + content.key.host + ", not " + key.host;
    if (content.key.format != key.format)
        return "the interrupted run wrote " + std::string(FormatName(content.key.format)) +
               ", not " + std::string(FormatName(key.format));
    if (content.key.prefectures != key.prefectures)
        return "the interrupted run had other prefectures: --area " +
               PrefecturesAsTyped(content.key.prefectures) + ", not " +
               PrefecturesAsTyped(key.prefectures);
    if (content.key.categories != key.categories)
        return "the interrupted run had other categories: --category " +
               CategoriesAsTyped(content.key.categories) + ", not " +
               CategoriesAsTyped(key.categories);
    return "";
}

// Takes the journal without changing its records, so that Previous can still read them;
// StartAfresh is what empties it.
Result<RunJournal> RunJournal::Lock(const std::filesystem::path& folder, const JournalKey& key) {
    std::error_code made;
    // The error is not looked at here: a folder that could not be made shows up when the journal
    // is opened in it.
    std::filesystem::create_directories(folder, made);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, made);
    const std::filesystem::path path = JournalPathFor(folder, PathFromText(key.outputPath));
    NotOwn notOwn = NotOwn::None;
    Result<LockedFile> file = LockedFile::OpenOwn(path, true, &notOwn);
    std::optional<JournalSetAside> setAside;
    // Only a file that is not this user's own is moved aside; one that is busy or fails otherwise
    // is left in place and its error returned.
    if (!file && notOwn != NotOwn::None) {
        std::string why;
        const std::filesystem::path aside = SetAside(path, why);
        if (aside.empty())
            return Problem{RunError::OutputNotAFile, "the journal " + PathText(path) + " is " +
                                                         file.Error().text +
                                                         " and cannot be moved aside: " + why};
        // Takes the first open's error text before the next statement replaces `file`.
        setAside = JournalSetAside{notOwn, file.Error().text, path, aside};
        file = LockedFile::OpenOwn(path);
    }
    if (!file)
        return file.Error();
    // The lock moves into the journal and is held until Remove or the journal's end.
    RunJournal journal(std::move(file).Value(), key);
    journal.setAside_ = std::move(setAside);
    return journal;
}

RunJournal::RunJournal(LockedFile file, JournalKey key)
    : file_(std::move(file)), key_(std::move(key)) {}

// Reads through the stream already locked. Only the output path is checked here; the site, format
// and selection may still differ, which JournalDifference tells.
std::optional<JournalContent> RunJournal::Previous() const {
    std::optional<JournalContent> content = ParseJournal(ReadAll(file_->Stream()));
    if (content && content->key.outputPath != key_.outputPath)
        return std::nullopt;
    return content;
}

// Empties the file first, because ParseJournal takes the first whole line as the key and an old
// key left there would win.
void RunJournal::StartAfresh() {
    if (const Result<void> cut = file_->CutTo(0); !cut)
        throw RunFailure(
            RunError::OutputNotWritten,
            "cannot write the run's journal " + PathText(file_->Path()) + ": " + cut.Error().text);
    Append(
        {kMagic, kJournalVersion, key_.outputPath, key_.host, std::string(FormatName(key_.format)),
         JoinNumbers(key_.categories), JoinNumbers(key_.prefectures)},
        false);
    // Wall-clock time, since another process reads it later, in whole seconds as TakeRecord
    // expects.
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch());
    Append({"started", std::to_string(now.count())}, true);
}

void RunJournal::SearchListed(std::int32_t search, std::int32_t spotLinks, bool morePages) {
    std::vector<std::string> fields{"search", std::to_string(search), std::to_string(spotLinks)};
    if (morePages)
        fields.emplace_back("more");
    Append(fields, false);
}

// A `before` of 0 makes the reader start the search's list again; any other value appends. The
// pages of a search must therefore be recorded in order, the first with 0.
void RunJournal::PageListed(std::int32_t search, std::int32_t before,
                            const std::vector<std::string>& urls) {
    std::vector<std::string> fields{"listed", std::to_string(search), std::to_string(before)};
    fields.insert(fields.end(), urls.begin(), urls.end());
    Append(fields, false);
}

void RunJournal::SpotRead(const std::string& url, SpotState state, const SpotRecord& record) {
    // `record` is not stored for a failure: a resumed run gets no row for this spot.
    if (state == SpotState::Failed) {
        Append({"failed", url}, false);
        return;
    }
    std::vector<std::string> fields{state == SpotState::Entry ? "entry" : "other", url};
    fields.insert(fields.end(), record.fields.begin(), record.fields.end());
    fields.insert(fields.end(), record.cells.begin(), record.cells.end());
    Append(fields, false);
}

// Must be the last record: one appended after it makes the journal read as unfinished.
void RunJournal::Finished() {
    Append({"finished"}, true);
}

void RunJournal::Remove() {
    (void)file_->Close(true);
    // From here on the object holds no file, so no other method that uses it may be called.
    file_.reset();
}

// Adds one record at the end, or throws RunFailure, which must end the run.
void RunJournal::Append(const std::vector<std::string>& fields, bool sync) {
    const std::string record = Record(fields);
    std::FILE* out = file_->Stream();
    std::fseek(out, 0, SEEK_END);
    const long before = std::ftell(out);
    // Cleared so that an error left by an earlier call is not reported as this one's.
    errno = 0;
    if (std::fwrite(record.data(), 1, record.size(), out) != record.size()) {
        // Saved before CutTo, whose own calls may change errno.
        const int error = errno;
        // A torn record would only be skipped on reading, but the next one must start a line.
        (void)file_->CutTo(static_cast<std::uintmax_t>(before < 0 ? 0 : before));
        throw RunFailure(RunError::OutputNotWritten, "cannot write the run's journal " +
                                                         PathText(file_->Path()) + ": " +
                                                         std::strerror(error));
    }
    // A steady clock, so that setting the system time cannot delay or hurry the next sync.
    const auto now = std::chrono::steady_clock::now();
    if (sync || now - lastSync_ >= kSyncEvery) {
        file_->Sync();
        lastSync_ = now;
    }
}

}  // namespace kestrova
