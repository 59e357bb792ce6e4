#include "common/sourced_text.h"

#include "common/cp932.h"

namespace kestrova {

SourcedText SourcedText::Converted(std::string_view rawLine) {
    SourcedText text;
    text.cp932_.reserve(rawLine.size());
    text.utf8_.reserve(rawLine.size());
    text.utf8At_.clear();
    const bool wellFormed =
        Utf8ToCp932Characters(rawLine, [&text](std::string_view cp932, char32_t character) {
            const auto start = static_cast<std::uint32_t>(text.utf8_.size());
            text.utf8At_.insert(text.utf8At_.end(), cp932.size(), start);
            text.cp932_.append(cp932);
            AppendUtf8(text.utf8_, character);
        });
    if (!wellFormed)
        return {};
    text.utf8At_.push_back(static_cast<std::uint32_t>(text.utf8_.size()));
    return text;
}

SourcedText SourcedText::Trimmed() const {
    return Kept({TrimmedPart(cp932_)});
}

SourcedText SourcedText::WithoutTags() const {
    return Kept(UntaggedParts(cp932_));
}

SourcedText SourcedText::WithoutNoCase(std::string_view pattern) const {
    return Kept(PartsAroundNoCase(cp932_, pattern));
}

// The operations cut CP932 text only before bytes below 0x40 or at a whole character (a converted
// text is well-formed CP932, whose second bytes are never below 0x40, and TextPos never matches
// on a second byte), so every part starts and ends between characters.
SourcedText SourcedText::Kept(const std::vector<TextPart>& parts) const {
    SourcedText kept;
    kept.utf8At_.clear();
    for (const TextPart& part : parts) {
        const std::uint32_t from = utf8At_[part.offset];
        const std::uint32_t to = utf8At_[part.offset + part.length];
        const auto base = static_cast<std::uint32_t>(kept.utf8_.size());
        for (std::size_t i = part.offset; i < part.offset + part.length; ++i)
            kept.utf8At_.push_back(base + utf8At_[i] - from);
        kept.cp932_.append(cp932_, part.offset, part.length);
        kept.utf8_.append(utf8_, from, to - from);
    }
    kept.utf8At_.push_back(static_cast<std::uint32_t>(kept.utf8_.size()));
    return kept;
}

}  // namespace kestrova
