/*
 * Streams the first worksheet of an .xlsx package to a callback, row by row, as vectors of UTF-8
 * texts. Parts are parsed in a fixed order, since each gives what the next needs: the workbook
 * gives a relationship id, the relationships turn it into part names, and the shared strings must
 * be complete before the sheet's cells index into them. ParsePart joins the zip reader to expat
 * and drives one XmlPart handler per part. The handlers hold state between events, and a handler's
 * stopped flag ends its part early as a success.
 */
#include "output/workbook_reader.h"

#include <expat.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "common/cp932.h"
#include "output/zip_reader.h"

namespace kestrova {
namespace {

// An element's name without its namespace prefix ("x:row" is "row").
std::string_view LocalName(const char* name) {
    const char* colon = std::strrchr(name, ':');
    return colon == nullptr ? std::string_view(name) : std::string_view(colon + 1);
}

// The value of the attribute whose local name is `wanted`, or null.
const char* Attribute(const char** attributes, std::string_view wanted) {
    // Expat passes names and values alternately and ends them with a null, hence the step of two.
    // Matching the local name lets "id" find "r:id" whatever prefix the producer chose, while
    // "sheetId" does not match.
    for (int i = 0; attributes[i] != nullptr; i += 2) {
        if (LocalName(attributes[i]) == wanted)
            return attributes[i + 1];
    }
    return nullptr;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Negative, so that it cannot be mistaken for a digit's value; WithoutCharacterEscapes tests
    // for this.
    return -1;
}

// The parts' XML handlers: one object per part, called by expat with itself as user data.
class XmlPart {
  public:
    virtual ~XmlPart() = default;
    virtual void Start(std::string_view name, const char** attributes) = 0;
    virtual void End(std::string_view name) = 0;
    virtual void Text(std::string_view text) = 0;
    bool stopped = false;
};

// Frees the parser on each way out of ParsePart.
struct ParserFree {
    void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

// The shared strings are held whole: a part larger than this is not read.
constexpr std::uint64_t kSharedStringsLimit = std::uint64_t{256} << 20;

// Feeds one part to `part` as it is unpacked, so the XML is never held whole here. True when the
// part was well-formed to its end or the handler stopped it; otherwise false, with `error` for the
// caller.
bool ParsePart(ZipReader& zip, const std::string& name, XmlPart& part, std::string& error,
               std::uint64_t limit = ZipReader::kPartLimit) {
    const std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreate("UTF-8"));
    if (!parser) {
        error = "no memory to read it";
        return false;
    }
    // The handlers cast the user data back to XmlPart*, so exactly that pointer type must go in,
    // not one to a derived class.
    XML_SetUserData(parser.get(), &part);
    XML_SetElementHandler(
        parser.get(),
        [](void* data, const XML_Char* element, const XML_Char** attributes) {
            static_cast<XmlPart*>(data)->Start(LocalName(element), attributes);
        },
        [](void* data, const XML_Char* element) {
            static_cast<XmlPart*>(data)->End(LocalName(element));
        });
    XML_SetCharacterDataHandler(parser.get(), [](void* data, const XML_Char* text, int size) {
        static_cast<XmlPart*>(data)->Text(std::string_view(text, static_cast<std::size_t>(size)));
    });
    bool parsed = true;
    const bool read = zip.Read(
        name,
        [&](std::string_view piece) {
            if (!parsed || part.stopped)
                return;
            // One call may run many handlers, and any of them may set `stopped`. An XML error in a
            // piece during which the handler stopped does not count: what it wanted has been read.
            if (XML_Parse(parser.get(), piece.data(), static_cast<int>(piece.size()), XML_FALSE) !=
                XML_STATUS_OK)
                parsed = part.stopped;
            if (part.stopped)
                XML_StopParser(parser.get(), XML_FALSE);
        },
        error, limit);
    if (!read)
        return false;
    // A stopped part was left in mid-document, so the closing parse below would reject it.
    if (part.stopped)
        return true;
    // The empty final call makes expat check that the document is complete; without it a part cut
    // off between two pieces would pass.
    if (parsed && XML_Parse(parser.get(), nullptr, 0, XML_TRUE) == XML_STATUS_OK)
        return true;
    error = "its part " + name + " is not well-formed XML";
    return false;
}

// xl/workbook.xml: the relationship id of the first sheet.
class WorkbookPart : public XmlPart {
  public:
    void Start(std::string_view name, const char** attributes) override {
        if (name != "sheet" || !firstSheet.empty())
            return;
        // A sheet without an id leaves firstSheet empty, so the next one is tried.
        if (const char* id = Attribute(attributes, "id"))
            firstSheet = id;
    }
    void End(std::string_view) override {}
    void Text(std::string_view) override {}
    std::string firstSheet;
};

// xl/_rels/workbook.xml.rels: where the first sheet and the shared strings are.
class RelationsPart : public XmlPart {
  public:
    explicit RelationsPart(std::string sheetId) : sheetId_(std::move(sheetId)) {}
    void Start(std::string_view name, const char** attributes) override {
        if (name != "Relationship")
            return;
        const char* id = Attribute(attributes, "Id");
        const char* target = Attribute(attributes, "Target");
        const char* type = Attribute(attributes, "Type");
        if (target == nullptr)
            return;
        if (id != nullptr && sheetId_ == id)
            sheet = PartName(target);
        // Only the end of the type is compared, because the URI before it differs between the
        // transitional and strict forms of the format.
        if (type != nullptr && std::string_view(type).ends_with("/sharedStrings"))
            sharedStrings = PartName(target);
    }
    void End(std::string_view) override {}
    void Text(std::string_view) override {}
    std::string sheet;
    std::string sharedStrings;

  private:
    // Targets are relative to xl/, or absolute from the package's root.
    static std::string PartName(std::string_view target) {
        // Both "worksheets/sheet1.xml" and "/xl/worksheets/sheet1.xml" become
        // "xl/worksheets/sheet1.xml", as zip entry names have no leading slash.
        if (target.starts_with('/'))
            return std::string(target.substr(1));
        return "xl/" + std::string(target);
    }
    std::string sheetId_;
};

// Collects the text of <t> elements, leaving out phonetic runs (<rPh>).
class TextCollector {
  public:
    void Start(std::string_view name) {
        if (name == "rPh")
            ++phonetic_;
        else if (name == "t")
            inText_ = true;
    }
    void End(std::string_view name) {
        if (name == "rPh")
            --phonetic_;
        else if (name == "t")
            inText_ = false;
    }
    void Text(std::string_view text) {
        // Appended, since expat may deliver one text in several calls and a rich text has a <t>
        // for each run.
        if (inText_ && phonetic_ == 0)
            text_ += text;
    }
    std::string Take() { return std::exchange(text_, {}); }

  private:
    bool inText_ = false;
    int phonetic_ = 0;
    std::string text_;
};

class SharedStringsPart : public XmlPart {
  public:
    void Start(std::string_view name, const char**) override { collector_.Start(name); }
    void End(std::string_view name) override {
        collector_.End(name);
        // An empty <si> adds an empty string too: cells refer to strings by position, so skipping
        // one would shift all that follow.
        if (name == "si")
            strings.push_back(WithoutCharacterEscapes(collector_.Take()));
    }
    void Text(std::string_view text) override { collector_.Text(text); }
    std::vector<std::string> strings;

  private:
    TextCollector collector_;
};

// "C12" is column 2 (from 0); nothing without letters.
std::optional<std::size_t> ColumnOf(const char* reference) {
    std::size_t column = 0;
    std::size_t letters = 0;
    // Letters are base-26 digits from A = 1: "AA7" gives 1 * 26 + 1 = 27, so column 26. Stopping
    // at three letters keeps a long reference from overflowing.
    for (; *reference >= 'A' && *reference <= 'Z' && letters < 3; ++reference, ++letters)
        column = column * 26 + static_cast<std::size_t>(*reference - 'A' + 1);
    if (letters == 0)
        return std::nullopt;
    return column - 1;
}

// Builds one row at a time from the cell events. It keeps references to the shared strings and the
// callback, so both must outlive the parse.
class SheetPart : public XmlPart {
  public:
    SheetPart(const std::vector<std::string>& shared,
              const std::function<bool(std::vector<std::string>&)>& take)
        : shared_(shared), take_(take) {}

    void Start(std::string_view name, const char** attributes) override {
        if (name == "row") {
            cells_.clear();
            nextColumn_ = 0;
        } else if (name == "c") {
            const char* reference = Attribute(attributes, "r");
            const auto column = reference != nullptr ? ColumnOf(reference) : std::nullopt;
            // A cell may omit its reference; it then follows the cell before it, or starts the
            // row.
            column_ = column.value_or(nextColumn_);
            const char* type = Attribute(attributes, "t");
            type_ = type == nullptr ? "n" : type;
            value_.clear();
            inValue_ = false;
        } else if (name == "v") {
            inValue_ = true;
        } else {
            inline_.Start(name);
        }
    }
    void End(std::string_view name) override {
        if (name == "v") {
            inValue_ = false;
        } else if (name == "c") {
            PlaceCell();
        } else if (name == "row") {
            // Rows that placed no cell are not reported. The callback may move the texts out, as
            // the next row starts by clearing the vector.
            if (!cells_.empty() && !take_(cells_))
                stopped = true;
        } else {
            inline_.End(name);
        }
    }
    void Text(std::string_view text) override {
        if (inValue_)
            value_ += text;
        else
            inline_.Text(text);
    }

  private:
    void PlaceCell() {
        std::string text;
        if (type_ == "inlineStr") {
            text = WithoutCharacterEscapes(inline_.Take());
        } else if (type_ == "s") {
            // Shared strings were unescaped when collected and must not be unescaped again. An
            // index past the table leaves the cell empty.
            const std::size_t index = std::strtoul(value_.c_str(), nullptr, 10);
            if (index < shared_.size())
                text = shared_[index];
        } else {
            text = type_ == "str" ? WithoutCharacterEscapes(value_) : value_;
        }
        // Drops inline text the cell's type did not use, which would otherwise run into the next
        // inline cell.
        inline_.Take();
        // Advanced before the width check, so that cells without a reference after a dropped one
        // still count from the right place.
        nextColumn_ = column_ + 1;
        if (column_ >= kMostColumns)
            return;
        // Columns the sheet skipped become empty texts: cells A and C alone give three entries.
        if (cells_.size() <= column_)
            cells_.resize(column_ + 1);
        cells_[column_] = std::move(text);
    }

    static constexpr std::size_t kMostColumns = 64;  // wider than any harvest: the rest is left
    const std::vector<std::string>& shared_;
    const std::function<bool(std::vector<std::string>&)>& take_;
    std::vector<std::string> cells_;
    std::size_t column_ = 0;
    std::size_t nextColumn_ = 0;
    std::string type_;
    std::string value_;
    bool inValue_ = false;
    TextCollector inline_;
};

}  // namespace

std::string WithoutCharacterEscapes(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The form is "_xHHHH_", seven characters. "_x005F_x0041_" becomes "_x0041_": the first
        // escape yields the underscore, and scanning resumes after it, so the rest stays literal.
        // With a non-hex digit the underscore is copied as it is.
        if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_') {
            int value = 0;
            bool hex = true;
            for (std::size_t k = i + 2; k < i + 6 && hex; ++k) {
                const int digit = HexValue(text[k]);
                hex = digit >= 0;
                value = value * 16 + digit;
            }
            if (hex) {
                AppendUtf8(out, static_cast<std::uint32_t>(value));
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Rows reach `take` while the sheet is still being parsed, so a false return can follow rows
// already taken. When `take` ends the reading by returning false, the result is true.
bool ReadFirstSheet(const std::filesystem::path& path,
                    const std::function<bool(std::vector<std::string>& cells)>& take,
                    std::string& error) {
    std::optional<ZipReader> zip = ZipReader::Open(path, error);
    if (!zip)
        return false;
    WorkbookPart workbook;
    if (!ParsePart(*zip, "xl/workbook.xml", workbook, error))
        return false;
    RelationsPart relations(workbook.firstSheet);
    if (!ParsePart(*zip, "xl/_rels/workbook.xml.rels", relations, error))
        return false;
    if (relations.sheet.empty()) {
        error = "it names no worksheet";
        return false;
    }
    SharedStringsPart shared;
    // A workbook may have no shared strings, for instance when its texts are inline; the table
    // then stays empty.
    if (!relations.sharedStrings.empty() && zip->Has(relations.sharedStrings) &&
        !ParsePart(*zip, relations.sharedStrings, shared, error, kSharedStringsLimit))
        return false;
    SheetPart sheet(shared.strings, take);
    return ParsePart(*zip, relations.sheet, sheet, error);
}

}  // namespace kestrova
