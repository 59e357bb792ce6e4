/*
 * Turns a Retry-After value into a wait in whole seconds, from zero up to kMaxSeconds.
 * RetryAfterDelay trims blanks, takes an all-digit value as the count itself, and otherwise tries
 * the day-first date and then the asctime one. Each attempt gets its own Reader, which consumes
 * the text from the left, so a failed first attempt does not affect the second. The date readers
 * check only the layout and fill DateParts; TimeOf then checks the ranges before the distance from
 * `now` is taken.
 */
#include "download/retry_after.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace kestrova {
namespace {

using std::chrono::seconds;
using std::chrono::system_clock;

// Longer waits are cut to the caller's bound anyway; this keeps the arithmetic in range.
constexpr std::int64_t kMaxSeconds = 1'000'000'000;

// The position plus one is the month number, so the order matters; names match only in this exact
// case.
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Reads the text left to right; every step fails once anything does not fit.
class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool AtEnd() const { return text_.empty(); }

    // Exactly `count` digits (1 to `count` when `atLeastOne`).
    std::optional<std::int64_t> Digits(std::size_t count, bool atLeastOne = false) {
        std::size_t length = 0;
        // Digits past `count` stay in the text, so a number that is too long fails at the next
        // literal: a four-digit read of "19945" gives 1994 and leaves "5".
        while (length < text_.size() && length < count && text_[length] >= '0' &&
               text_[length] <= '9')
            ++length;
        if (length == 0 || (!atLeastOne && length != count))
            return std::nullopt;
        std::int64_t value = 0;
        for (std::size_t i = 0; i < length; ++i)
            value = value * 10 + (text_[i] - '0');
        text_.remove_prefix(length);
        return value;
    }

    bool Literal(std::string_view literal) {
        // A mismatch consumes nothing, so a caller can try one separator and then another.
        if (!text_.starts_with(literal))
            return false;
        text_.remove_prefix(literal.size());
        return true;
    }

    // A run of letters: a day or a month name.
    std::string_view Word() {
        std::size_t length = 0;
        while (length < text_.size() && ((text_[length] >= 'A' && text_[length] <= 'Z') ||
                                         (text_[length] >= 'a' && text_[length] <= 'z')))
            ++length;
        const std::string_view word = text_.substr(0, length);
        text_.remove_prefix(length);
        return word;
    }

    std::optional<std::chrono::month> Month() {
        const std::string_view word = Word();
        const auto found = std::find(kMonths.begin(), kMonths.end(), word);
        if (found == kMonths.end())
            return std::nullopt;
        return std::chrono::month(static_cast<unsigned>(found - kMonths.begin() + 1));
    }

  private:
    std::string_view text_;
};

// The numbers as read from the text; day and time are not range-checked until TimeOf.
struct DateParts {
    std::int64_t day = 0;
    std::chrono::month month{1};
    std::int64_t year = 0;
    std::int64_t hour = 0;
    std::int64_t minute = 0;
    std::int64_t second = 0;
};

// "08:49:37"
bool ReadTime(Reader& reader, DateParts& date) {
    const auto hour = reader.Digits(2);
    if (!hour || !reader.Literal(":"))
        return false;
    const auto minute = reader.Digits(2);
    if (!minute || !reader.Literal(":"))
        return false;
    const auto second = reader.Digits(2);
    if (!second)
        return false;
    date.hour = *hour;
    date.minute = *minute;
    date.second = *second;
    return true;
}

// "Sun, 06 Nov 1994 08:49:37 GMT" (the usual form) or "Sunday, 06-Nov-94 08:49:37 GMT".
std::optional<DateParts> ReadDayFirstDate(Reader reader) {
    DateParts date;
    if (reader.Word().empty() || !reader.Literal(", "))
        return std::nullopt;
    const auto day = reader.Digits(2);
    if (!day)
        return std::nullopt;
    const bool dashed = reader.Literal("-");
    if (!dashed && !reader.Literal(" "))
        return std::nullopt;
    const auto month = reader.Month();
    if (!month || !reader.Literal(dashed ? "-" : " "))
        return std::nullopt;
    // Dashes go with a two-digit year, spaces with a four-digit one. Below, 69 becomes 2069, 70
    // becomes 1970 and 94 becomes 1994.
    const auto year = reader.Digits(dashed ? 2 : 4);
    if (!year || !reader.Literal(" ") || !ReadTime(reader, date) || !reader.Literal(" GMT") ||
        !reader.AtEnd())
        return std::nullopt;
    date.day = *day;
    date.month = *month;
    // A two-digit year: the nearest century that does not put it far in the future.
    date.year = dashed ? (*year < 70 ? 2000 + *year : 1900 + *year) : *year;
    return date;
}

// "Sun Nov  6 08:49:37 1994"
std::optional<DateParts> ReadAsctimeDate(Reader reader) {
    DateParts date;
    if (reader.Word().empty() || !reader.Literal(" "))
        return std::nullopt;
    const auto month = reader.Month();
    if (!month || !reader.Literal(" "))
        return std::nullopt;
    // The result is ignored because this space is optional: "Nov  6" has it, "Nov 16" does not.
    reader.Literal(" ");  // a one-digit day is padded with a space
    const auto day = reader.Digits(2, true);
    if (!day || !reader.Literal(" ") || !ReadTime(reader, date) || !reader.Literal(" "))
        return std::nullopt;
    const auto year = reader.Digits(4);
    if (!year || !reader.AtEnd())
        return std::nullopt;
    date.day = *day;
    date.month = *month;
    date.year = *year;
    return date;
}

std::optional<system_clock::time_point> TimeOf(const DateParts& date) {
    const std::chrono::year_month_day day{std::chrono::year(static_cast<int>(date.year)),
                                          date.month,
                                          std::chrono::day(static_cast<unsigned>(date.day))};
    // ok() rejects days the month lacks, such as 30 Feb or day 0. Second 60 is let through for a
    // leap second and rolls over: 23:59:60 becomes midnight of the next day. Digits cannot give a
    // negative, so only upper bounds are tested.
    if (!day.ok() || date.hour > 23 || date.minute > 59 || date.second > 60)
        return std::nullopt;
    return std::chrono::sys_days(day) + std::chrono::hours(date.hour) +
           std::chrono::minutes(date.minute) + seconds(date.second);
}

std::string_view TrimmedBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

}  // namespace

std::optional<seconds> RetryAfterDelay(std::string_view value, system_clock::time_point now) {
    value = TrimmedBlanks(value);
    // An empty value falls through to the date readers, which both reject it for want of a day
    // name.
    if (!value.empty() && value.find_first_not_of("0123456789") == std::string_view::npos) {
        std::int64_t count = 0;
        // Capping at every digit keeps any length of input from overflowing: `count` never passes
        // 1'000'000'000, so the next product stays near ten billion, and once at the cap it stays
        // there.
        for (const char digit : value)
            count = std::min(kMaxSeconds, count * 10 + (digit - '0'));
        return seconds(count);
    }
    std::optional<DateParts> date = ReadDayFirstDate(Reader(value));
    if (!date)
        date = ReadAsctimeDate(Reader(value));
    if (!date)
        return std::nullopt;
    const std::optional<system_clock::time_point> when = TimeOf(*date);
    if (!when)
        return std::nullopt;
    // Rounded up so that the wait does not end before the date: 1.6 seconds left gives 2. A past
    // date gives a negative count, which the clamp turns into zero.
    const auto left = std::chrono::ceil<seconds>(*when - now).count();
    return seconds(std::clamp<std::int64_t>(left, 0, kMaxSeconds));
}

}  // namespace kestrova
