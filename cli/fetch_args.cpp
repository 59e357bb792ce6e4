#include "cli/fetch_args.h"

#include "fetch/site_address.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "cli/stop_signal.h"
#include "common/cp932.h"
#include "common/path_text.h"
#include "fetch/item_lists.h"
#include "fetch/site_urls.h"

namespace kestrova {
namespace {

constexpr std::int64_t kMaxDelayMs = 3'600'000;
constexpr std::int64_t kMaxOutageSeconds = 24 * 3600;

struct UsageFailure {
    std::string message;
};

// A whole decimal number of 1 to 9 digits, nothing else (no sign, no blank).
std::optional<std::int64_t> Decimal(std::string_view text) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != text.npos)
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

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
                                    std::int32_t listSize, IndexOf indexOf) {
    std::vector<std::int32_t> indexes;
    if (value == "all") {
        for (std::int32_t i = 0; i < listSize; ++i)
            indexes.push_back(i);
        return indexes;
    }
    for (std::string_view item : SplitCommas(value)) {
        const std::optional<std::int32_t> index = indexOf(item);
        if (!index)
            throw UsageFailure{std::string(option) + ": '" + std::string(item) +
                               "' is not one of the accepted values"};
        indexes.push_back(*index);
    }
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    return indexes;
}

std::optional<std::int32_t> PrefectureIndexOf(std::string_view item) {
    const auto number = Decimal(item);
    if (!number || *number < 1 || *number > static_cast<std::int64_t>(kPrefectureItems.size()))
        return std::nullopt;
    return static_cast<std::int32_t>(*number - 1);
}

// The site's category codes, with or without the leading zero ("1" is "01").
std::optional<std::int32_t> CategoryIndexOf(std::string_view item) {
    const auto number = Decimal(item);
    if (!number)
        return std::nullopt;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(kCategoryItems.size()); ++i) {
        if (Decimal(CategoryCode(i)) == number)
            return i;
    }
    return std::nullopt;
}

// One argument: its option name and, when it came as --name=value or -oVALUE, its value.
class OptionCursor {
  public:
    explicit OptionCursor(std::span<const std::string_view> arguments) : arguments_(arguments) {}

    bool Next() {
        if (++index_ >= arguments_.size())
            return false;
        name_ = arguments_[index_];
        inlineValue_.reset();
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
        return name_ == longName || (!shortName.empty() && name_ == shortName);
    }
    std::string_view Value() {
        if (inlineValue_)
            return *inlineValue_;
        if (index_ + 1 >= arguments_.size())
            throw UsageFailure{std::string(name_) + ": a value is missing"};
        return arguments_[++index_];
    }
    void NoValue() const {
        if (inlineValue_)
            throw UsageFailure{std::string(name_) + ": takes no value"};
    }

  private:
    std::span<const std::string_view> arguments_;
    std::size_t index_ = static_cast<std::size_t>(-1);
    std::string_view name_;
    std::optional<std::string_view> inlineValue_;
};

void SetOutput(std::string_view option, std::string_view path, FetchArgs& args) {
    if (path.empty())
        throw UsageFailure{std::string(option) + ": the file name is empty"};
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
    args.format =
        asked.value_or(args.outputToStdout ? OutputFormat::Csv : FormatOfPath(args.output));
    if (args.format == OutputFormat::Workbook && args.outputToStdout)
        throw UsageFailure{"--format xlsx: a workbook cannot go to standard output; name a file"};
}

void SetHost(std::string_view host, FetchArgs& args) {
    if (!IsHostAndPort(host))
        throw UsageFailure{"--host: '" + std::string(host) +
                           "' is not HOST or HOST:PORT with a port from 1 to 65535"};
    args.host = std::string(host);
}

void SetProxy(std::string_view url, FetchArgs& args) {
    const std::optional<std::string> proxy = ProxyUrlOf(url);
    if (!proxy)
        throw UsageFailure{"--proxy: '" + std::string(url) +
                           "' is not an http://HOST[:PORT] proxy URL"};
    args.proxy = *proxy;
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
    const std::size_t digits = text.find_first_not_of("0123456789");
    const std::string_view unit = digits == text.npos ? "min" : text.substr(digits);
    const auto number = Decimal(text.substr(0, digits));
    const std::int64_t secondsPerUnit = unit == "s"     ? 1
                                        : unit == "min" ? 60
                                        : unit == "h"   ? 3600
                                                        : 0;
    if (!number || secondsPerUnit == 0 || *number * secondsPerUnit > kMaxOutageSeconds)
        throw UsageFailure{"--outage-limit: '" + std::string(text) +
                           "' is not minutes, or a time with s, min or h, of at most 24 h"};
    args.outageLimit = std::chrono::seconds(*number * secondsPerUnit);
}

ParsedArgs Parse(std::span<const std::string_view> arguments) {
    ParsedArgs parsed;
    FetchArgs& args = parsed.args;
    bool havePrefecture = false;
    bool haveCategory = false;
    bool haveOutput = false;
    std::optional<OutputFormat> format;
    // --help and --version win over the other options, but the whole line must still be one
    // the command reads: a stray argument is an error wherever it stands.
    std::optional<ArgsAction> asked;
    for (OptionCursor option(arguments); option.Next();) {
        if (option.Is("--help", "-h") || option.Is("--version", "-V")) {
            option.NoValue();
            if (!asked)
                asked = option.Is("--help", "-h") ? ArgsAction::Help : ArgsAction::Version;
        } else if (option.Is("--quiet", "-q")) {
            option.NoValue();
            args.quiet = true;
        } else if (option.Is("--resume")) {
            option.NoValue();
            args.resume = true;
        } else if (option.Is("--area")) {
            args.prefectureIndexes =
                ParseList(option.Name(), option.Value(),
                          static_cast<std::int32_t>(kPrefectureItems.size()), PrefectureIndexOf);
            havePrefecture = true;
        } else if (option.Is("--category")) {
            args.categoryIndexes =
                ParseList(option.Name(), option.Value(),
                          static_cast<std::int32_t>(kCategoryItems.size()), CategoryIndexOf);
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
        } else if (option.Is("--delay-ms")) {
            SetDelay(option.Value(), args);
        } else if (option.Is("--outage-limit")) {
            SetOutageLimit(option.Value(), args);
        } else {
            throw UsageFailure{std::string(option.Name()) + (option.Name().starts_with('-')
                                                                 ? ": unknown option"
                                                                 : ": unexpected argument")};
        }
    }
    if (asked) {
        parsed.action = *asked;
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
        ParsedArgs parsed;
        parsed.action = ArgsAction::UsageError;
        parsed.error = failure.message;
        return parsed;
    }
}

namespace {

// "01 代理店, 02 事故連絡先, ..." wrapped for the usage text.
std::string CategoryCodeList() {
    std::string list;
    std::string line;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(kCategoryItems.size()); ++i) {
        const std::string item =
            CategoryCode(i) + " " + std::string(kCategoryItems[static_cast<std::size_t>(i)]) +
            (i + 1 < static_cast<std::int32_t>(kCategoryItems.size()) ? "," : "");
        if (!line.empty() && line.size() + item.size() > 60) {
            list += line + "\n                      ";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + item;
    }
    return list + line;
}

}  // namespace

std::string UsageText() {
    return R"(Usage: kestrova-fetch --area LIST --category LIST --output FILE
                      [--format csv|xlsx] [--host HOST[:PORT]] [--proxy URL]
                      [--delay-ms N] [--outage-limit TIME] [--resume] [--quiet]

Harvests the directory site's entries for the chosen prefectures and categories
into a CSV file (CP932, CR LF) or an Excel workbook (.xlsx, every cell text), the
same files the Kestrova window writes.

  --area LIST         "all", or prefecture numbers 1-47 separated by commas
                      (1 北海道 ... 13 東京都 ... 47 沖縄県)
  --category LIST     "all", or category codes separated by commas
                      ("1" is "01"):
                      )" +
           CategoryCodeList() + R"(
  -o, --output FILE   the file to write, or - for standard output (CSV only); an
                      existing CSV file is replaced once the first row is ready, an
                      existing workbook when the run ends
  --format FORMAT     csv or xlsx (default: xlsx for a FILE ending in .xlsx, else csv)
  --host HOST[:PORT]  the directory site (default: )" +
           std::string(kDefaultSiteHost) + R"()
  --proxy URL         reach the site through this proxy, http://HOST[:PORT]
                      (default: direct access)
  --delay-ms N        pause after each entry page, in milliseconds
                      (default: )" +
           std::to_string(kDefaultSpotPause.count()) + R"()
  --outage-limit TIME how long to wait for a site that stopped answering before
                      the run ends as unreachable: minutes, or with a unit (90s,
                      45min, 2h), at most 24 h; 0 gives up at once (default: 30)
  --resume            continue the interrupted run on --output FILE: the entries
                      it fetched are taken from its journal, not fetched again,
                      and the file is written whole again in the site's order;
                      the other options must be as they were (an error else)
  -q, --quiet         print only errors and the pages that could not be fetched
  -h, --help          show this text
  -V, --version       show the version and the site used by default

Options also take their value after "=" (--output=FILE). Progress and messages
go to standard error; each page that cannot be fetched is told there as it
happens, and so is each results page with fewer entry links than its hit count
and each entry page without any entry data.

When several pages in a row cannot be reached, the site is taken to be away: the
run waits 30 s, 1 min, 2 min, then 5 min at a time, telling each wait, and tries
the same page again until the site answers or the outage limit has passed.

)" + std::string(StopKeysText()) +
           R"( stops the run;
every row fetched so far stays in the file, and the run's journal (in
$XDG_STATE_HOME/kestrova, else ~/.local/state/kestrova) keeps what --resume
needs. A second Ctrl-C ends the program at once; --resume still continues it.

Exit status: 0 rows written, 1 nothing found, 2 usage error, 3 the site could
not be reached, 4 the output file could not be written (or another run is
writing it), 5 the run ended on an error, 6 rows written but some pages could
not be fetched, 7 the site answered but no search could be fetched (an error
status, a page too large...), 130 interrupted (the rows fetched so far are
kept).
)";
}

Selection SelectionOf(const FetchArgs& args) {
    return MakeSelection(args.categoryIndexes, args.prefectureIndexes);
}

}  // namespace kestrova
