/*
 * Turns the command line into a FetchArgs and the action to take, or into one error message. Parse
 * walks the arguments with an OptionCursor and hands each value to a helper that checks and stores
 * it; checks that involve several options wait until the whole line is read, since options may
 * come in any order. A helper refuses a value by throwing UsageFailure, which ParseFetchArgs turns
 * into a UsageError result.
 */
#include "cli/fetch_args.h"

#include "site/site_address.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <optional>

#include "common/path_text.h"
#include "site/item_lists.h"
#include "site/site_urls.h"

namespace kestrova {
namespace {

// One hour. The message in SetDelay spells the same limit out as 3600000, so the two must change
// together.
constexpr std::int64_t kMaxDelayMs = 3'600'000;
// One day in seconds, 86400; SetOutageLimit compares after converting the unit, so 1440 minutes
// pass and 1441 do not.
constexpr std::int64_t kMaxOutageSeconds = 24 * 3600;

// Thrown by the helpers below and caught in ParseFetchArgs, so it does not leave this file. The
// message is shown as it is and therefore names the option at fault.
struct UsageFailure {
    std::string message;
};

// A whole decimal number of 1 to 9 digits, nothing else (no sign, no blank).
std::optional<std::int64_t> Decimal(std::string_view text) {
    // Nine digits bound the value at 999,999,999, which SetOutageLimit can multiply by 3600
    // without overflowing 64 bits. The digit test also refuses a minus sign, which from_chars
    // would accept for a signed type.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != text.npos)
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Keeps empty items, so "1,,13" gives "1", "" and "13", and an empty list gives one empty item.
// Each of them still goes through the caller's lookup instead of vanishing silently. The views
// point into `list`, whose text must outlive them.
std::vector<std::string_view> SplitCommas(std::string_view list) {
    std::vector<std::string_view> items;
    for (;;) {
        const auto comma = list.find(',');
        items.push_back(list.substr(0, comma));
        if (comma == std::string_view::npos)
            return items;
        list.remove_prefix(comma + 1);
    }
}

// "all", or a comma list whose items `indexOf` maps to list positions; the positions come back
// sorted and without repeats, as the window's ticks would give them.
template <typename IndexOf>
std::vector<std::int32_t> ParseList(std::string_view option, std::string_view value,
                                    std::int32_t listSize, IndexOf indexOf,
                                    std::string_view acceptedForms) {
    std::vector<std::int32_t> indexes;
    if (value == "all") {
        for (std::int32_t i = 0; i < listSize; ++i)
            indexes.push_back(i);
        return indexes;
    }
    for (std::string_view item : SplitCommas(value)) {
        const std::optional<std::int32_t> index = indexOf(item);
        if (!index)
            throw UsageFailure{std::string(option) + ": '" + std::string(item) + "' is not " +
                               std::string(acceptedForms) +
                               ", or all (kestrova-fetch --list shows them)"};
        indexes.push_back(*index);
    }
    // std::unique drops only neighbouring repeats, so the sort has to come first. For prefectures,
    // "3,1,3" is looked up as 2, 0, 2, sorted to 0, 2, 2 and returned as 0, 2.
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    return indexes;
}

// The position of `name` in `items`, or nothing.
template <std::size_t size>
std::optional<std::int32_t> PositionOf(std::string_view name,
                                       const std::array<std::string_view, size>& items) {
    const auto found = std::find(items.begin(), items.end(), name);
    if (found == items.end())
        return std::nullopt;
    return static_cast<std::int32_t>(found - items.begin());
}

// A prefecture's number (1 to 47) or its name ("東京都").
std::optional<std::int32_t> PrefectureIndexOf(std::string_view item) {
    // Text that Decimal refuses is looked up as a name, so a number of ten digits ends there too.
    // Leading zeros do no harm: "13" and "013" both give position 12.
    const auto number = Decimal(item);
    if (!number)
        return PositionOf(item, kPrefectureItems);
    if (*number < 1 || *number > static_cast<std::int64_t>(kPrefectureItems.size()))
        return std::nullopt;
    return static_cast<std::int32_t>(*number - 1);
}

// The site's category code, with or without the leading zero ("1" is "01"), or the category's
// name as the window lists it ("代理店").
std::optional<std::int32_t> CategoryIndexOf(std::string_view item) {
    const auto number = Decimal(item);
    if (!number)
        return PositionOf(item, kCategoryItems);
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(kCategoryItems.size()); ++i) {
        // Both sides are compared as numbers, which is why "1" finds the code "01". A code that
        // was no number would compare as an empty optional and match nothing here.
        if (Decimal(CategoryCode(i)) == number)
            return i;
    }
    return std::nullopt;
}

// One argument: its option name and, when it came as --name=value or -oVALUE, its value.
class OptionCursor {
  public:
    // Keeps a view of the arguments and hands out views into their text, so both must stay alive
    // while the cursor and its results are in use.
    explicit OptionCursor(std::span<const std::string_view> arguments) : arguments_(arguments) {}

    // Moves to the next argument and splits off an attached value; false at the end of the line.
    // Name, Is, IsOperand, Value and NoValue describe the current argument, so Next must have
    // returned true before they are called.
    bool Next() {
        // index_ starts at the largest size_t, so the first increment wraps to 0.
        if (++index_ >= arguments_.size())
            return false;
        name_ = arguments_[index_];
        inlineValue_.reset();
        if (!operandsOnly_ && name_ == "--") {
            operandsOnly_ = true;  // every argument after it is an operand, whatever it looks like
            return Next();
        }
        if (operandsOnly_)
            return true;
        // Only the first equals sign splits, so "--output=a=b.csv" has the value "a=b.csv". In the
        // short form everything after the letter is the value: "-o=x" means a file named "=x".
        if (const auto equals = name_.find('='); name_.starts_with("--") && equals != name_.npos) {
            inlineValue_ = name_.substr(equals + 1);
            name_ = name_.substr(0, equals);
        } else if (name_.size() > 2 && name_[0] == '-' && name_[1] != '-') {
            inlineValue_ = name_.substr(2);  // -oFILE
            name_ = name_.substr(0, 2);
        }
        return true;
    }
    std::string_view Name() const { return name_; }
    bool Is(std::string_view longName, std::string_view shortName = {}) const {
        return !operandsOnly_ && (name_ == longName || (!shortName.empty() && name_ == shortName));
    }
    // Not an option: a word, or anything after "--".
    bool IsOperand() const { return operandsOnly_ || !name_.starts_with('-') || name_ == "-"; }
    // Gives the attached value if there is one, else takes the next argument and moves past it, so
    // that Next does not read it as an option. The argument is taken whatever it looks like, which
    // is what lets "--output -" name standard output. Name stays the option's own.
    std::string_view Value() {
        if (inlineValue_)
            return *inlineValue_;
        if (index_ + 1 >= arguments_.size())
            throw UsageFailure{std::string(name_) + ": a value is missing"};
        return arguments_[++index_];
    }
    // Each flag without a value must call this, or "--quiet=no" would be taken as "--quiet". It
    // also refuses joined short flags: "-qh" is read as -q with the value "h".
    void NoValue() const {
        if (inlineValue_)
            throw UsageFailure{std::string(name_) + ": takes no value"};
    }

  private:
    std::span<const std::string_view> arguments_;
    std::size_t index_ = static_cast<std::size_t>(-1);
    std::string_view name_;
    std::optional<std::string_view> inlineValue_;
    bool operandsOnly_ = false;
};

void SetOutput(std::string_view option, std::string_view path, FetchArgs& args) {
    if (path.empty())
        throw UsageFailure{std::string(option) + ": the file name is empty"};
    // Both fields are set each time, so a later --output fully replaces an earlier one, in either
    // direction between a file and standard output.
    args.outputToStdout = path == "-";
    args.output = args.outputToStdout ? std::filesystem::path() : PathFromText(path);
}

std::optional<OutputFormat> ParseFormat(std::string_view name) {
    const std::optional<OutputFormat> format = FormatNamed(name);
    if (!format)
        throw UsageFailure{"--format: '" + std::string(name) + "' is not csv or xlsx"};
    return format;
}

// The format asked for, else the one the file's name asks for; a workbook needs a file.
void SetFormat(std::optional<OutputFormat> asked, FetchArgs& args) {
    // Needs the output already settled, so it runs after the loop. Standard output has no name to
    // judge by and defaults to CSV.
    args.format =
        asked.value_or(args.outputToStdout ? OutputFormat::Csv : FormatOfPath(args.output));
    if (args.format == OutputFormat::Workbook && args.outputToStdout)
        throw UsageFailure{"--format xlsx: a workbook cannot go to standard output; name a file"};
}

// The same forms as tvr.ini's Host: HOST, HOST:PORT or a pasted http:// address.
void SetHost(std::string_view host, FetchArgs& args) {
    const std::optional<std::string> inUse = HostOfAddress(host);
    if (!inUse)
        throw UsageFailure{"--host: '" + std::string(host) +
                           "' is not HOST or HOST:PORT with a port from 1 to 65535 (e.g. "
                           "--host directory.example.jp or --host http://directory.example.jp/)"};
    args.host = *inUse;
}

// "none" reaches the site directly, whatever the settings file names.
void SetProxy(std::string_view url, FetchArgs& args) {
    // The empty string is a real value, meaning direct access, and passes the check below; only an
    // empty optional means the address was refused.
    const std::optional<std::string> proxy = url == "none" ? "" : ProxyOfAddress(url);
    if (!proxy)
        throw UsageFailure{"--proxy: '" + std::string(url) +
                           "' is not an http://HOST[:PORT] proxy URL or none"};
    args.proxy = *proxy;
}

void SetSettingsFile(std::string_view path, FetchArgs& args) {
    if (path.empty())
        throw UsageFailure{"--settings: the file name is empty"};
    args.settingsFile = PathFromText(path);
}

void SetDelay(std::string_view text, FetchArgs& args) {
    const auto delay = Decimal(text);
    if (!delay || *delay > kMaxDelayMs)
        throw UsageFailure{"--delay-ms: '" + std::string(text) +
                           "' is not a number of milliseconds from 0 to 3600000"};
    args.delay = std::chrono::milliseconds(*delay);
}

// Minutes ("30"), or a number with a unit: "90s", "45min", "2h"; at most a day.
void SetOutageLimit(std::string_view text, FetchArgs& args) {
    // Splits at the first character that is no digit: "2h" gives 2 and "h", so 7200 seconds, and
    // "30" has no unit and gives 1800. A bare "h" leaves no digits, which Decimal refuses. Zero is
    // accepted.
    const std::size_t digits = text.find_first_not_of("0123456789");
    const std::string_view unit = digits == text.npos ? "min" : text.substr(digits);
    const auto number = Decimal(text.substr(0, digits));
    const std::int64_t secondsPerUnit = unit == "s"     ? 1
                                        : unit == "min" ? 60
                                        : unit == "h"   ? 3600
                                                        : 0;
    // An unknown unit has the factor 0, so it must be refused here; the product alone would be 0
    // and pass the limit.
    if (!number || secondsPerUnit == 0 || *number * secondsPerUnit > kMaxOutageSeconds)
        throw UsageFailure{"--outage-limit: '" + std::string(text) +
                           "' is not minutes, or a time with s, min or h, of at most 24 h"};
    args.outageLimit = std::chrono::seconds(*number * secondsPerUnit);
}

std::filesystem::path HarvestPath(std::string_view option, std::string_view path) {
    if (path.empty())
        throw UsageFailure{std::string(option) + ": the file name is empty"};
    return PathFromText(path);
}

// --compare writes its report to a file whose name tells its kind; it fetches nothing.
void CheckCompare(bool haveOutput, const FetchArgs& args) {
    if (!haveOutput || args.outputToStdout)
        throw UsageFailure{"--compare: name the report's file with --output REPORT.xlsx or .csv"};
    std::string extension = PathText(args.output.extension());
    // Lower case makes "REPORT.XLSX" acceptable. The lambda takes unsigned char because
    // std::tolower is undefined for negative values, which the bytes of a non-ASCII name can be.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension != ".xlsx" && extension != ".csv")
        throw UsageFailure{"--compare: the report's name must end in .xlsx or .csv"};
    if (args.resume)
        throw UsageFailure{"--compare: --resume continues a run; a comparison is not one"};
}

ParsedArgs Parse(std::span<const std::string_view> arguments) {
    ParsedArgs parsed;
    FetchArgs& args = parsed.args;
    bool havePrefecture = false;
    bool haveCategory = false;
    bool haveOutput = false;
    // Held back until the loop is over, because --format may stand before the --output it is
    // checked against.
    std::optional<OutputFormat> format;
    // --help and --version win over the other options, but the whole line must still be one
    // the command reads: a stray argument is an error wherever it stands.
    std::optional<ArgsAction> asked;
    bool comparing = false;
    // A repeated option replaces what it set before: "--area 1 --area 2" selects only the second
    // prefecture. The exception is `asked`, where the first of --help, --version and --list stays.
    for (OptionCursor option(arguments); option.Next();) {
        if (option.Is("--help", "-h") || option.Is("--version", "-V") || option.Is("--list")) {
            option.NoValue();
            if (!asked)
                asked = option.Is("--help", "-h")      ? ArgsAction::Help
                        : option.Is("--version", "-V") ? ArgsAction::Version
                                                       : ArgsAction::List;
        } else if (option.Is("--quiet", "-q")) {
            option.NoValue();
            args.quiet = true;
        } else if (option.Is("--resume")) {
            option.NoValue();
            args.resume = true;
        } else if (option.Is("--no-compare")) {
            option.NoValue();
            args.compare = false;
        } else if (option.Is("--compare")) {
            args.compareEarlier = HarvestPath(option.Name(), option.Value());
            args.compareLater = HarvestPath(option.Name(), option.Value());
            comparing = true;
        } else if (option.Is("--area")) {
            args.prefectureIndexes = ParseList(
                option.Name(), option.Value(), static_cast<std::int32_t>(kPrefectureItems.size()),
                PrefectureIndexOf, "a prefecture's number (1-47) or name (東京都)");
            havePrefecture = true;
        } else if (option.Is("--category")) {
            args.categoryIndexes = ParseList(
                option.Name(), option.Value(), static_cast<std::int32_t>(kCategoryItems.size()),
                CategoryIndexOf, "a category's code (01) or name (代理店)");
            haveCategory = true;
        } else if (option.Is("--output", "-o")) {
            SetOutput(option.Name(), option.Value(), args);
            haveOutput = true;
        } else if (option.Is("--format")) {
            format = ParseFormat(option.Value());
        } else if (option.Is("--host")) {
            SetHost(option.Value(), args);
        } else if (option.Is("--proxy")) {
            SetProxy(option.Value(), args);
        } else if (option.Is("--settings")) {
            SetSettingsFile(option.Value(), args);
        } else if (option.Is("--delay-ms")) {
            SetDelay(option.Value(), args);
        } else if (option.Is("--outage-limit")) {
            SetOutageLimit(option.Value(), args);
        } else {
            throw UsageFailure{std::string(option.Name()) +
                               (option.IsOperand() ? ": unexpected argument" : ": unknown option")};
        }
    }
    // Returns before the checks for required options, so "--help" works alone, while "--help
    // --bogus" has already failed in the loop.
    if (asked) {
        parsed.action = *asked;
        return parsed;
    }
    // A comparison needs neither --area nor --category, so it leaves before they are demanded.
    if (comparing) {
        CheckCompare(haveOutput, args);
        parsed.action = ArgsAction::Compare;
        return parsed;
    }
    if (!havePrefecture)
        throw UsageFailure{"--area is required"};
    if (!haveCategory)
        throw UsageFailure{"--category is required"};
    if (!haveOutput)
        throw UsageFailure{"--output is required"};
    SetFormat(format, args);
    if (args.resume && args.outputToStdout)
        throw UsageFailure{"--resume: standard output cannot be resumed; name a file"};
    parsed.action = ArgsAction::Run;
    return parsed;
}

}  // namespace

ParsedArgs ParseFetchArgs(std::span<const std::string_view> arguments) {
    try {
        return Parse(arguments);
    } catch (const UsageFailure& failure) {
        // A fresh result, so that nothing from the half-read line travels with the error.
        ParsedArgs parsed;
        parsed.action = ArgsAction::UsageError;
        parsed.error = failure.message;
        return parsed;
    }
}

Selection SelectionOf(const FetchArgs& args) {
    // Categories go first, then prefectures. Both are lists of positions counted from 0, sorted
    // and without repeats when they come from ParseList.
    return MakeSelection(args.categoryIndexes, args.prefectureIndexes);
}

}  // namespace kestrova
