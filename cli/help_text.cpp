/*
 * Builds the texts that RunFetchCommand prints to standard output for the help and list actions.
 * Both are assembled afresh on each call from fixed prose, shared constants and the site's item
 * lists, and handed back as strings, so printing is left to the caller. The help ends with a table
 * of exit statuses, followed by one line per stop signal and then the examples. RunFetchCommand
 * prints both texts before it resolves the site, so they work whatever the settings file holds,
 * and the host shown is the built-in default, not the one in force.
 */
#include "cli/help_text.h"

#include <cstdint>

#include "cli/run_report_status.h"
#include "cli/stop_signal.h"
#include "kestrova_config.h"
#include "site/item_lists.h"
#include "site/site_urls.h"

namespace kestrova {
namespace {

// "  130  stopped by Ctrl-C (SIGINT)" for each stop signal.
std::string StopStatusLines() {
    std::string lines;
    // The causes are listed by hand and printed in this order, so a further StopCause appears in
    // the help only once it is added here.
    for (const StopCause cause : {StopCause::HangUp, StopCause::Interrupt, StopCause::Terminate}) {
        // A cause for which StopCauseText gives null gets no line. The check has to come first,
        // because appending a null pointer to a std::string is undefined.
        if (const char* text = StopCauseText(cause))
            lines += "  " + std::to_string(ExitStatusOfStop(cause)) + "  stopped by " + text + "\n";
    }
    return lines;
}

// Pairs the exit_status constants with their meanings, then appends the signal lines. The numbers
// come from the constants, so renumbering one updates this table, but not the prose in HelpText:
// the --compare entry there spells out "exit status 2" for the case in which Compare returns
// kUsage.
std::string ExitStatusSection() {
    using namespace exit_status;
    // Rows print in the order written here, and the loop below takes the array's size from its
    // contents, so a new status needs just one more row.
    const struct {
        int status;
        // Printed as it stands, with no wrapping: a long meaning carries its own line breaks, and
        // each continuation starts with seven spaces to sit under the text column.
        const char* meaning;
    } statuses[] = {
        {kRowsWritten, "rows written"},
        {kNothingFound, "nothing found (the file holds the header only)"},
        {kUsage, "wrong arguments, or a settings file that names no usable site"},
        {kSiteUnreachable, "the site could not be reached"},
        {kOutputNotWritable, "the output file could not be written (or another run is writing it)"},
        {kRunError, "the run ended on an error"},
        {kRowsWithFailures,
         "some pages could not be fetched: rows written (those pages' rows hold\n"
         "       only the code and URL), or none when no entry page could be\n"
         "       fetched (the file is left as it was); --resume tries them again"},
        {kSearchesFailed,
         "the site answered, but no search could be fetched (an error status,\n"
         "       a page too large...)"},
    };
    std::string text = "Exit status:\n";
    // Two spaces, a one-digit status and four spaces put the meaning at column 7. StopStatusLines
    // reaches the same column with two spaces, three digits and two spaces, as in "  130  ". A
    // status of two digits here would push its meaning out of line.
    for (const auto& status : statuses)
        text += "  " + std::to_string(status.status) + "    " + status.meaning + "\n";
    return text + StopStatusLines();
}

}  // namespace

// Joins raw string literals with the few values taken from code. Other figures in the prose, such
// as the outage limit's default of 30 minutes and the waits of 30 s, 1 min, 2 min and 5 min, are
// plain text and must be changed by hand along with the behaviour they describe.
std::string HelpText() {
    // The first piece is wrapped in std::string because two C strings cannot be added with +. A
    // raw literal ends at the first parenthesis followed directly by a quote, so the prose must
    // not contain that pair. The pieces after the host and after the delay open with a parenthesis
    // that belongs to the text: it closes "(default: ...". The delay is printed with count(),
    // which gives the number in the constant's own unit, so kDefaultSpotPause has to be held in
    // milliseconds: as 2 seconds it would still set FetchArgs::delay correctly but show here as 2.
    // The text has to be written out unformatted, as RunFetchCommand does with fputs, since the
    // crontab example contains % signs.
    return std::string(
               R"(Usage: kestrova-fetch [OPTION]... --area LIST --category LIST --output FILE
Harvests the directory site's entries for the chosen prefectures and categories
into a CSV file (CP932, CR LF) or an Excel workbook (.xlsx, every cell text),
the same files the Kestrova window writes.

What to harvest:
      --area LIST          all, or prefectures separated by commas, each by its
                           number (1-47) or its name: --area 13,大阪府
      --category LIST      all, or categories separated by commas, each by its
                           code ("1" is "01") or name: --category 01,営業店舗
      --list               print every prefecture with its number and every
                           category with its code, then exit

Where to write:
  -o, --output FILE        the file to write, or - for standard output (CSV
                           only); an existing CSV file is replaced once the
                           first row is ready, an existing workbook when the
                           run ends
      --format FORMAT      csv or xlsx (default: xlsx for a FILE ending in
                           .xlsx, else csv)
      --no-compare         make no report of what changed since the harvest
                           FILE held before (see "What changed" below)

The site:
      --host HOST[:PORT]   the directory site (default: Host in the settings
                           file, else )") +
           kDefaultSiteHost + R"()
      --proxy URL          reach the site through the proxy http://HOST[:PORT],
                           or none for direct access (default: Proxy in the
                           settings file, else direct); a proxy that asks for a
                           user name and password is not supported
      --settings FILE      read Host and Proxy from FILE instead of the tvr.ini
                           the Kestrova window reads (--version names it); a
                           fault in it that would change the site stops the run

The run:
      --delay-ms N         the least time in milliseconds from the start of one
                           entry page's request to the next request (default:
                           )" +
           std::to_string(kDefaultSpotPause.count()) +
           R"(); a site that answers slowly rests as long again
                           as it took to answer
      --outage-limit TIME  how long to wait for a site that stopped answering
                           before the run ends as unreachable: minutes, or with
                           a unit (90s, 45min, 2h), at most 24 h; 0 gives up at
                           once (default: 30)
      --resume             continue the interrupted run on --output FILE: the
                           entries it fetched are taken from its journal, not
                           fetched again, and the file is written whole again
                           in the site's order; the other options must be as
                           they were (an error else); with no interrupted run
                           to continue, a fresh run starts
  -q, --quiet              print only errors and the pages that could not be
                           fetched
  -h, --help               show this text and exit
  -V, --version            show the version, the settings file and the host and
                           proxy in force with where each comes from, and exit

Options also take their value after "=" (--output=FILE); -- ends the options.
Progress and messages go to standard error; each page that cannot be fetched is
told there as it happens, and so is each search whose results pages, followed by
their rel="next" links, hold fewer entry links than its hit count, and each
entry page without any entry data.

When several pages in a row cannot be reached, the site is taken to be away: the
run waits 30 s, 1 min, 2 min, then 5 min at a time, telling each wait, and tries
the same page again until the site answers or the outage limit has passed.

What changed: when FILE already holds an earlier harvest (a CSV file or a
workbook with Kestrova's header row), a run that ends well compares the rows,
keyed by each entry's page URL, and tells on standard error (also with --quiet)
  changes since the previous harvest: N new, N gone, N changed, N with only a
  new 更新日
A workbook gets a second sheet, 前回との違い; a CSV file stays as it is and the
report goes beside it, NAME_前回との違い.csv (CP932). A stopped or failed run
makes none; --resume compares with the harvest the interrupted run found.
      --compare OLD NEW    compare two harvests (CSV files or workbooks, in any
                           mix) without fetching anything, into the report
                           --output REPORT.xlsx or REPORT.csv; exit status 2
                           when either file is not a harvest

)" + StopKeysText() +
           R"( stops the run;
every row fetched so far stays in the file, the exit status tells what
stopped it, and the run's journal (in $XDG_STATE_HOME/kestrova, else
~/.local/state/kestrova) keeps what --resume needs; the last line names the
command that continues it. A second one ends the program at once; --resume
still continues it. Each run removes the journals whose file is gone and those
older than 90 days.

)" + ExitStatusSection() +
           R"(
Examples:
  The agencies of one prefecture into a CSV file:
    kestrova-fetch --area 東京都 --category 代理店 --output tokyo.csv
  Everything, every Monday at 03:00 from cron, into a file in your home folder
  named by the date, 2026-04-06.csv (a crontab line: cron needs % written \%):
    0 3 * * 1 kestrova-fetch -q --area all --category all -o $(date +\%F).csv
  Through a proxy, into a workbook:
    kestrova-fetch --area 27 --category 01 --proxy http://proxy:8080 -o a.xlsx
  What changed between last month's CSV file and this month's workbook:
    kestrova-fetch --compare 2026-12.csv 2027-01.xlsx -o changes.xlsx
)";
}

// Walks the same two lists that FetchArgs stores positions in, so the output follows list order.
std::string ListText() {
    std::string text = "Prefectures (--area):\n";
    // The number shown is the position plus one: position 0 prints as 1 and position 12 as 13. The
    // extra space below 10 keeps the numbers right-aligned, "   9" above "  10". Reordering
    // kPrefectureItems would therefore change the numbers users see.
    for (std::size_t i = 0; i < kPrefectureItems.size(); ++i)
        text += (i + 1 < 10 ? "   " : "  ") + std::to_string(i + 1) + "  " +
                std::string(kPrefectureItems[i]) + "\n";
    text += "\nCategories (--category):\n";
    // Unlike the prefectures, a category shows the code CategoryCode gives for its position, not a
    // count, and gets no padding. The index is a signed 32-bit integer like
    // FetchArgs::categoryIndexes, hence the casts around size() and the subscript.
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(kCategoryItems.size()); ++i)
        text += "  " + CategoryCode(i) + "  " +
                std::string(kCategoryItems[static_cast<std::size_t>(i)]) + "\n";
    return text;
}

}  // namespace kestrova
