#include "site/spot_page.h"

#include <cstddef>

#include "common/cp932.h"
#include "common/page_text.h"
#include "site/trimmed_view.h"

namespace kestrova {
namespace {

constexpr std::array<std::string_view, kSpotColumnCount> kHeaderNamesUtf8 = {
    "会社コード",
    "会社名",
    "保険会社名",
    "保険会社名（英語表記）",
    "分類",
    "住所",
    "電話番号",
    "FAX番号",
    "営業時間",
    "定休日",
    "アクセス、行き方",
    "駐車場",
    "その他のサービス",
    "特記事項",
    "コメント",
    "更新日",
    "ページURL",
};

// Row labels of columns 4 to 15, in column order.
constexpr std::array<std::string_view, 12> kRowLabelsUtf8 = {
    "保険会社名/分類",  "住所",   "電話番号",         "FAX",      "営業時間", "定休日",
    "アクセス、行き方", "駐車場", "その他のサービス", "特記事項", "コメント", "更新日",
};
constexpr std::int32_t kFirstLabelColumn = 4;

// The insurer block never reads more lines than this below its label.
constexpr std::int32_t kInsurerBlockLines = 14;

const std::array<std::string, kRowLabelsUtf8.size()>& RowLabels() {
    static const auto labels = [] {
        std::array<std::string, kRowLabelsUtf8.size()> cp932;
        for (std::size_t i = 0; i < cp932.size(); ++i)
            cp932[i] = Utf8ToCp932(kRowLabelsUtf8[i]);
        return cp932;
    }();
    return labels;
}

// A raw page line as the fields hold it: trimmed, converted, tags stripped, trimmed again.
SourcedText FieldText(std::string_view rawLine) {
    SourcedText text = SourcedText::Converted(TrimmedView(rawLine));
    text.StripTags().TrimBlanks();
    return text;
}

// The same for a row label, which only the CP932 form decides.
std::string LabelText(std::string_view rawLine) {
    return TrimBlanks(StripTags(Utf8ToCp932(TrimmedView(rawLine))));
}

// Reads the p lines below the "保険会社名/分類" label at `labelLine` into columns 2 to 4.
void ReadInsurerBlock(const PageLines& page, std::int32_t labelLine, SpotRecord& record) {
    for (std::int32_t k = 1; k <= kInsurerBlockLines; ++k) {
        // The page's last line is never part of the block.
        if (labelLine + k >= page.Count() - 1)
            return;
        SourcedText text = SourcedText::Converted(TrimmedView(page.Line(labelLine + k)));
        const std::string& line = text.Cp932();
        if (HeadIs(line, 1, "</l") || HeadIs(line, 1, "</u") || HeadIs(line, 1, "</t"))
            return;
        if (!HeadIs(line, 1, "<p "))
            continue;
        if (TextPos("company-ja\"", line) > 0) {
            record.Set(spot_column::kInsurerJa, text.StripTags().TrimBlanks());
        } else if (TextPos("company-en\"", line) > 0) {
            record.Set(spot_column::kInsurerEn, text.StripTags().TrimBlanks());
        } else if (TextPos("category\"", line) > 0) {
            record.Set(spot_column::kCategory, text.StripTags().TrimBlanks());
            return;
        }
    }
}

// The value of a labelled row sits two lines below its label line.
void ReadRowValue(const PageLines& page, std::int32_t labelLine, std::int32_t column,
                  SpotRecord& record) {
    if (labelLine + 2 >= page.Count())
        return;
    SourcedText value = FieldText(page.Line(labelLine + 2));
    if (column == spot_column::kPhone)
        value.RemoveNoCase("TEL");
    else if (column == spot_column::kFax)
        value.RemoveNoCase("FAX");
    record.Set(column, value.TrimBlanks());
}

}  // namespace

void SpotRecord::Set(std::int32_t column, const SourcedText& text) {
    fields[static_cast<std::size_t>(column)] = text.Cp932();
    cells[static_cast<std::size_t>(column)] = text.Utf8();
}

void SpotRecord::SetCp932(std::int32_t column, std::string_view cp932) {
    fields[static_cast<std::size_t>(column)] = cp932;
    cells[static_cast<std::size_t>(column)] = Cp932ToUtf8(cp932);
}

std::int32_t SpotRecord::FieldsCp932Changed() const {
    std::int32_t changed = 0;
    for (std::size_t column = 0; column < fields.size(); ++column)
        changed += Cp932ToUtf8(fields[column]) != cells[column] ? 1 : 0;
    return changed;
}

const std::array<std::string, kSpotColumnCount>& CsvHeaderNames() {
    static const auto names = [] {
        std::array<std::string, kSpotColumnCount> cp932;
        for (std::size_t i = 0; i < cp932.size(); ++i)
            cp932[i] = Utf8ToCp932(kHeaderNamesUtf8[i]);
        return cp932;
    }();
    return names;
}

std::int32_t LabelColumn(std::string_view labelCp932) {
    const auto& labels = RowLabels();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (labels[i] == labelCp932)
            return kFirstLabelColumn + static_cast<std::int32_t>(i);
    }
    return -1;
}

std::string SpotCode(std::string_view spotPath) {
    const std::int32_t slash = TextPos("/", spotPath);
    if (slash == 0)
        return {};
    const auto length = static_cast<std::int32_t>(spotPath.size());
    return CopyText(spotPath, slash + 1, length - slash);
}

bool ParseSpotPage(const PageLines& page, SpotRecord& record) {
    return ParseSpotPage(page, record, [] { return false; }) == SpotPageRead::Entry;
}

SpotPageRead ParseSpotPage(const PageLines& page, SpotRecord& record,
                           const StopCheck& stopRequested) {
    constexpr std::int32_t kLinesBetweenStopChecks = 1 << 20;
    bool entryPage = false;
    for (std::int32_t i = 0; i < page.Count(); ++i) {
        if (i % kLinesBetweenStopChecks == kLinesBetweenStopChecks - 1 && stopRequested())
            return SpotPageRead::Stopped;
        const std::string_view line = TrimmedView(page.Line(i));
        if (HeadIs(line, 1, "<h1")) {
            record.Set(spot_column::kName, FieldText(line));
            entryPage = true;
        } else if (HeadIs(line, 1, "<th")) {
            const std::int32_t column = LabelColumn(LabelText(line));
            if (column == spot_column::kCategory)
                ReadInsurerBlock(page, i, record);
            else if (column > 0)
                ReadRowValue(page, i, column, record);
            entryPage = entryPage || column > 0;
            // "更新日" is the last row the site shows that we read.
            if (column == spot_column::kUpdated)
                return SpotPageRead::Entry;
        }
    }
    return entryPage ? SpotPageRead::Entry : SpotPageRead::NotEntry;
}

}  // namespace kestrova
