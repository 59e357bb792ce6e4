// The Windows build's download keeps the download contract: each case's attempt is made by
// download_probe.exe, cross-built and run under Wine, against the same servers on loopback as the
// Linux build's run of the table.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "tests/download/download_contract.h"

namespace kestrova::test {
namespace {

// Turns each contract case into a shell command for the probe, runs it under Wine and rebuilds the
// attempt's outcome from the line the probe prints. AttemptUnderWine joins the proxy variables,
// the three positional arguments and the options, and RunContractCase receives it as the way to
// make an attempt. Since popen hands the command to a shell, values go through Quoted, where an
// inner quote closes the string, adds an escaped quote and reopens it: a'b becomes 'a'\''b'.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// A bare number without a unit, as the probe reads its values with atoll: 2 s becomes "2000".
std::string Ms(std::chrono::milliseconds duration) {
    return std::to_string(duration.count());
}

// The probe's options for every limit (no default left to the probe), the proxy, the stop and
// the retries.
std::vector<std::string> ProbeOptions(const ContractRequest& request) {
    const DownloadLimits& limits = request.download.limits;
    // Names and values alternate; the probe refuses a command line whose options do not come in
    // pairs.
    std::vector<std::string> options = {
        "--connect",    Ms(limits.connectTimeout),
        "--stall",      Ms(limits.stallTimeout),
        "--total",      Ms(limits.totalTimeout),
        "--low-window", Ms(limits.lowSpeedWindow),
        "--low-rate",   std::to_string(limits.lowSpeedBytesPerSecond),
        "--max-bytes",  std::to_string(limits.maxBodyBytes),
        "--redirects",  std::to_string(limits.maxRedirects),
    };
    if (!request.download.proxy.empty())
        options.insert(options.end(), {"--proxy", request.download.proxy});
    // Left out, the probe keeps its -1 and never stops the attempt; a stop after 0 ms is still
    // passed on.
    if (request.stopAfter)
        options.insert(options.end(), {"--stop-after", Ms(*request.stopAfter)});
    // This option also makes the probe go through the retry layer instead of making a single
    // attempt. Waits of 100 and 200 ms are sent as "100,200".
    if (request.retries) {
        options.insert(options.end(), {"--retry-waits", Ms(request.retries->beforeSecond) + "," +
                                                            Ms(request.retries->beforeThird)});
    }
    return options;
}

// A stream from popen has to be closed with pclose, which also waits for the command to end.
struct PipeCloser {
    void operator()(std::FILE* pipe) const { pclose(pipe); }
};

std::string OutputOf(const std::string& command) {
    std::string output;
    // Error output is merged in, so Wine's messages and the probe's usage errors show up in the
    // failure text.
    std::unique_ptr<std::FILE, PipeCloser> pipe(popen((command + " 2>&1").c_str(), "r"));
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return output;
    }
    std::array<char, 512> buffer;
    // A line longer than the buffer arrives in pieces, which are simply joined again.
    while (std::fgets(buffer.data(), buffer.size(), pipe.get()) != nullptr)
        output += buffer.data();
    return output;
}

// The reverse of the probe's StatusName; like there, anything else counts as Failed.
DownloadStatus StatusNamed(const std::string& name) {
    if (name == "Complete")
        return DownloadStatus::Complete;
    if (name == "Stopped")
        return DownloadStatus::Stopped;
    if (name == "StoreFailed")
        return DownloadStatus::StoreFailed;
    return DownloadStatus::Failed;
}

// One attempt under Wine; fails the test when the probe's line cannot be read.
AttemptOutcome AttemptUnderWine(const ContractRequest& request, const std::filesystem::path& file) {
    std::string command;
    // Assignments in front of a command set the environment for that command alone. The name stays
    // unquoted, or the shell would not take it as an assignment.
    for (const char* name : kProxyVariables) {
        if (!request.environmentProxy.empty())
            command += std::string(name) + "=" + Quoted(request.environmentProxy) + " ";
    }
    for (const char* name : kNoProxyVariables) {
        if (!request.environmentNoProxy.empty())
            command += std::string(name) + "=" + Quoted(request.environmentNoProxy) + " ";
    }
    // The probe builds the Japanese name itself from this word, so that name need not pass through
    // the command line.
    const std::string name =
        request.fileName == kJapanesePageName ? "japanese" : file.filename().string();
    command += Quoted(KESTROVA_WINE) + " " + Quoted(KESTROVA_DOWNLOAD_PROBE) + " " +
               Quoted(request.download.url) + " " + Quoted(file.parent_path().string()) + " " +
               Quoted(name);
    for (const std::string& option : ProbeOptions(request))
        command += " " + Quoted(option);

    const std::string output = OutputOf(command);
    // Searched for anywhere in the output, so other messages around it do no harm. The reason ends
    // before a carriage return, which Windows text output puts ahead of the newline.
    static const std::regex line(
        "status=(\\w+) retryable=([01]) http=(\\d+) stop_to_end_ms=(-?\\d+) reason=([^\\r\\n]*)");
    std::smatch match;
    if (!std::regex_search(output, match, line)) {
        ADD_FAILURE() << "no result from the probe:\n" << output;
        return {};
    }
    AttemptOutcome outcome;
    outcome.result = {StatusNamed(match[1]), match[2] == "1", std::stoi(match[3]), match[5]};
    // The probe prints -1 when no stop was raised, and stopToEnd then stays unset; 0 is a real
    // measurement.
    if (const long long stopToEnd = std::stoll(match[4]); stopToEnd >= 0)
        outcome.stopToEnd = std::chrono::milliseconds(stopToEnd);
    return outcome;
}

class DownloadContractUnderWine : public ::testing::TestWithParam<ContractCase> {};

TEST_P(DownloadContractUnderWine, Kept) {
    RunContractCase(GetParam(), AttemptUnderWine);
}

INSTANTIATE_TEST_SUITE_P(Download, DownloadContractUnderWine,
                         ::testing::ValuesIn(DownloadContract()), ContractCaseName);

}  // namespace
}  // namespace kestrova::test
