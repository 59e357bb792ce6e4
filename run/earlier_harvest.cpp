#include "run/earlier_harvest.h"

#include <system_error>

#include "run/run_journal.h"

namespace kestrova {
namespace {

// The copy keeps the file's time, which names the earlier harvest in the report.
bool CopyWithItsTime(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code error;
    const std::filesystem::path partial = to.string() + ".partial";
    std::filesystem::copy_file(from, partial, std::filesystem::copy_options::overwrite_existing,
                               error);
    if (!error)
        std::filesystem::last_write_time(partial, std::filesystem::last_write_time(from, error),
                                         error);
    if (!error)
        std::filesystem::rename(partial, to, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
    }
    return !error;
}

}  // namespace

std::filesystem::path EarlierHarvestCopyFor(const std::filesystem::path& journalFolder,
                                            const std::filesystem::path& outputPath) {
    std::filesystem::path copy = JournalPathFor(journalFolder, outputPath);
    copy.replace_extension(".earlier");
    return copy;
}

std::unique_ptr<ChangeComparison> EarlierHarvestComparison(const EngineSettings& settings,
                                                           bool runBefore) {
    if (!settings.compare || settings.outputStream != nullptr)
        return nullptr;
    const bool journal = !settings.journalFolder.empty();
    const bool fromCopy = journal && (settings.resume || runBefore);
    const std::filesystem::path copy =
        journal ? EarlierHarvestCopyFor(settings.journalFolder, settings.outputPath)
                : std::filesystem::path();
    if (journal && !fromCopy)
        ForgetEarlierHarvest(settings);
    HarvestRead read = ReadHarvest(fromCopy ? copy : settings.outputPath);
    if (!read.harvest)
        return nullptr;
    // Without a copy a later resume would find no earlier harvest and make no report: this run
    // itself still compares with the file.
    if (journal && !fromCopy)
        (void)CopyWithItsTime(settings.outputPath, copy);
    return std::make_unique<ChangeComparison>(std::move(*read.harvest), settings.outputFormat);
}

void ForgetEarlierHarvest(const EngineSettings& settings) {
    if (settings.journalFolder.empty() || settings.outputStream != nullptr)
        return;
    std::error_code ignored;
    std::filesystem::remove(EarlierHarvestCopyFor(settings.journalFolder, settings.outputPath),
                            ignored);
}

}  // namespace kestrova
