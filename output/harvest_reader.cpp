#include "output/harvest_reader.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "common/cp932.h"
#include "output/workbook_reader.h"

namespace kestrova {
namespace {

constexpr std::string_view kZipStart = "PK\x03\x04";

template <typename Texts>
bool IsHeader(const Texts& cells) {
    if (cells.size() < ColumnNames().size())
        return false;
    return std::equal(ColumnNames().begin(), ColumnNames().end(), cells.begin());
}

// Fewer cells than columns (a spreadsheet drops empty ones at the end) are padded; more are left.
template <typename Texts>
RowTexts ToRow(Texts& cells) {
    RowTexts row;
    for (std::size_t column = 0; column < row.size() && column < cells.size(); ++column)
        row[column] = std::move(cells[column]);
    return row;
}

bool AllEmpty(const std::vector<std::string>& cells) {
    return std::all_of(cells.begin(), cells.end(), [](const std::string& c) { return c.empty(); });
}

HarvestRead NotAHarvest(std::string why) {
    return {HarvestLook::NotAHarvest, std::nullopt, std::move(why)};
}

HarvestRead ReadWorkbook(const std::filesystem::path& path) {
    EarlierHarvest harvest{OutputFormat::Workbook, {}, {}};
    bool headerSeen = false;
    bool header = false;
    std::string error;
    const bool read = ReadFirstSheet(
        path,
        [&](std::vector<std::string>& cells) {
            if (!headerSeen) {
                headerSeen = true;
                header = IsHeader(cells);
                return header;
            }
            if (!AllEmpty(cells))
                harvest.rows.emplace_back(ToRow(cells));
            return true;
        },
        error);
    if (!read)
        return NotAHarvest("a file that cannot be read as a workbook (" + error + ")");
    if (!header)
        return NotAHarvest("a workbook whose first row is not Kestrova's header");
    return {HarvestLook::Harvest, std::move(harvest), {}};
}

HarvestRead ReadCsv(std::ifstream& file) {
    EarlierHarvest harvest{OutputFormat::Csv, {}, {}};
    std::string line;
    bool first = true;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string> fields = CsvFields(line);
        for (std::string& field : fields)
            field = Cp932ToUtf8(field);
        if (first) {
            if (!IsHeader(fields))
                return NotAHarvest("a file whose first line is not Kestrova's header");
            first = false;
            continue;
        }
        if (!line.empty())
            harvest.rows.emplace_back(ToRow(fields));
    }
    if (first)
        return NotAHarvest("an empty file");
    return {HarvestLook::Harvest, std::move(harvest), {}};
}

}  // namespace

PackedRow::PackedRow(const RowTexts& texts) {
    std::size_t size = 0;
    for (const std::string& text : texts)
        size += text.size() + 1;
    packed_.reserve(size);
    for (const std::string& text : texts) {
        packed_ += text;
        packed_ += '\0';
    }
}

std::array<std::string_view, kSpotColumnCount> PackedRow::Fields() const {
    std::array<std::string_view, kSpotColumnCount> fields;
    std::size_t start = 0;
    for (std::string_view& field : fields) {
        const std::size_t end = packed_.find('\0', start);
        field = std::string_view(packed_).substr(start, end - start);
        start = end + 1;
    }
    return fields;
}

std::string_view PackedRow::Field(std::int32_t column) const {
    return Fields()[static_cast<std::size_t>(column)];
}

std::vector<std::string> CsvFields(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    for (;;) {
        std::string field;
        if (at < line.size() && line[at] == '"') {
            ++at;
            while (at < line.size()) {
                if (line[at] == '"') {
                    if (at + 1 < line.size() && line[at + 1] == '"') {
                        field += '"';
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                field += line[at++];
            }
        }
        // Unquoted text, or what follows a closing quote, up to the next comma.
        const std::size_t comma = line.find(',', at);
        field += line.substr(at, comma == std::string_view::npos ? line.npos : comma - at);
        fields.push_back(std::move(field));
        if (comma == std::string_view::npos)
            return fields;
        at = comma + 1;
    }
}

HarvestRead ReadHarvest(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return {HarvestLook::Missing, std::nullopt, {}};
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return NotAHarvest("a file that cannot be read");
    std::string start(kZipStart.size(), '\0');
    file.read(start.data(), static_cast<std::streamsize>(start.size()));
    const bool zip =
        file.gcount() == static_cast<std::streamsize>(start.size()) && start == kZipStart;
    file.clear();
    file.seekg(0);
    HarvestRead read = zip ? ReadWorkbook(path) : ReadCsv(file);
    if (read.harvest)
        read.harvest->time = FileChangeTime(path);
    return read;
}

}  // namespace kestrova
