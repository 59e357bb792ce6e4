#include "common/sourced_text.h"

#include <algorithm>

#include "common/cp932.h"

namespace kestrova {

SourcedText SourcedText::Converted(std::string_view rawLine) {
    SourcedText text;
    text.cp932_.reserve(rawLine.size());
    text.utf8_.reserve(rawLine.size());
    text.utf8At_.clear();
    text.utf8At_.reserve(rawLine.size() + 1);
    ConvertedCharacter next;
    for (std::size_t at = 0; at < rawLine.size();) {
        if (!NextConvertedCharacter(rawLine, at, next))
            return {};
        const auto start = static_cast<std::uint32_t>(text.utf8_.size());
        text.utf8At_.insert(text.utf8At_.end(), next.cp932.size(), start);
        text.cp932_.append(next.cp932);
        AppendUtf8(text.utf8_, next.character);
    }
    text.utf8At_.push_back(static_cast<std::uint32_t>(text.utf8_.size()));
    return text;
}

SourcedText& SourcedText::TrimBlanks() {
    const TextPart kept = TrimmedPart(cp932_);
    return Keep(&kept, 1);
}

SourcedText& SourcedText::StripTags() {
    const std::vector<TextPart> parts = UntaggedParts(cp932_);
    return Keep(parts.data(), parts.size());
}

SourcedText& SourcedText::RemoveNoCase(std::string_view pattern) {
    const std::vector<TextPart> parts = PartsAroundNoCase(cp932_, pattern);
    return Keep(parts.data(), parts.size());
}

// The operations cut CP932 text only before bytes below 0x40 or around a whole word of ASCII
// letters that TextPos found on a character boundary (a converted text is well-formed CP932,
// whose second bytes are never below 0x40), so every part starts and ends between characters.
// The parts are in order and apart, so each moves towards the front, in place.
SourcedText& SourcedText::Keep(const TextPart* parts, std::size_t count) {
    std::size_t cp932End = 0;
    std::uint32_t utf8End = 0;
    for (std::size_t p = 0; p < count; ++p) {
        const TextPart& part = parts[p];
        const std::uint32_t from = utf8At_[part.offset];
        const std::uint32_t to = utf8At_[part.offset + part.length];
        for (std::size_t i = 0; i < part.length; ++i)
            utf8At_[cp932End + i] = utf8End + (utf8At_[part.offset + i] - from);
        std::copy_n(cp932_.begin() + static_cast<std::ptrdiff_t>(part.offset), part.length,
                    cp932_.begin() + static_cast<std::ptrdiff_t>(cp932End));
        std::copy(utf8_.begin() + from, utf8_.begin() + to, utf8_.begin() + utf8End);
        cp932End += part.length;
        utf8End += to - from;
    }
    cp932_.resize(cp932End);
    utf8_.resize(utf8End);
    utf8At_.resize(cp932End + 1);
    utf8At_[cp932End] = utf8End;
    return *this;
}

}  // namespace kestrova
