#include "site/next_page_link.h"

#include <cstdint>

namespace kestrova {
namespace {

constexpr std::string_view kSearchPath = "/search/spots?";

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    }
    return true;
}

bool StartsNoCase(std::string_view text, std::string_view head) {
    return text.size() >= head.size() && SameNoCase(text.substr(0, head.size()), head);
}

// The attributes of one tag that a pager link is known by.
struct LinkTag {
    bool isLink = false;  // an <a> or a <link> tag
    std::optional<std::string_view> rel;
    std::optional<std::string_view> href;
};

// Reads the tag that starts at `text[0]` ("<") up to its ">" or the line's end; `text` is left
// after it.
LinkTag ReadTag(std::string_view& text) {
    LinkTag tag;
    std::size_t at = 1;
    const std::size_t nameStart = at;
    while (at < text.size() && !IsSpace(text[at]) && text[at] != '>' && text[at] != '/')
        ++at;
    const std::string_view name = text.substr(nameStart, at - nameStart);
    tag.isLink = SameNoCase(name, "a") || SameNoCase(name, "link");
    while (at < text.size() && text[at] != '>') {
        if (IsSpace(text[at]) || text[at] == '/') {
            ++at;
            continue;
        }
        const std::size_t attrStart = at;
        while (at < text.size() && !IsSpace(text[at]) && text[at] != '>' && text[at] != '=')
            ++at;
        const std::string_view attribute = text.substr(attrStart, at - attrStart);
        std::optional<std::string_view> value;
        if (at < text.size() && text[at] == '=') {
            ++at;
            if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
                const char quote = text[at++];
                const std::size_t end = text.find(quote, at);
                const std::size_t stop = end == std::string_view::npos ? text.size() : end;
                value = text.substr(at, stop - at);
                at = end == std::string_view::npos ? stop : stop + 1;
            } else {
                const std::size_t valueStart = at;
                while (at < text.size() && !IsSpace(text[at]) && text[at] != '>')
                    ++at;
                value = text.substr(valueStart, at - valueStart);
            }
        }
        // As in HTML, the first of two attributes of one name counts.
        if (SameNoCase(attribute, "rel") && !tag.rel)
            tag.rel = value.value_or(std::string_view{});
        else if (SameNoCase(attribute, "href") && !tag.href)
            tag.href = value.value_or(std::string_view{});
    }
    text.remove_prefix(at < text.size() ? at + 1 : text.size());
    return tag;
}

// Whether the space-separated words of `rel` hold "next".
bool RelHoldsNext(std::string_view rel) {
    while (!rel.empty()) {
        std::size_t end = 0;
        while (end < rel.size() && !IsSpace(rel[end]))
            ++end;
        if (SameNoCase(rel.substr(0, end), "next"))
            return true;
        rel.remove_prefix(end);
        while (!rel.empty() && IsSpace(rel.front()))
            rel.remove_prefix(1);
    }
    return false;
}

std::string AmpersandsRead(std::string_view href) {
    std::string text;
    for (std::size_t at = 0; at < href.size(); ++at) {
        text.push_back(href[at]);
        if (href.substr(at, 5) == "&amp;")
            at += 4;
    }
    return text;
}

// The target `href` asks for when it is a results page of this site; else nothing.
std::optional<std::string> SearchTargetOf(std::string_view href, std::string_view siteHost) {
    std::string target = AmpersandsRead(href);
    const std::string siteRoot = "http://" + std::string(siteHost);
    if (StartsNoCase(target, siteRoot) && target.compare(siteRoot.size(), 1, "/") == 0)
        target.erase(0, siteRoot.size());
    if (target.compare(0, kSearchPath.size(), kSearchPath) != 0)
        return std::nullopt;
    return target;
}

}  // namespace

std::optional<std::string> NextPageTarget(const PageLines& page, std::string_view siteHost) {
    for (std::int32_t i = 0; i < page.Count(); ++i) {
        std::string_view text = page.Line(i);
        for (std::size_t open = text.find('<'); open != std::string_view::npos;
             open = text.find('<')) {
            text.remove_prefix(open);
            const LinkTag tag = ReadTag(text);
            if (tag.isLink && tag.rel && RelHoldsNext(*tag.rel))
                return tag.href ? SearchTargetOf(*tag.href, siteHost) : std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace kestrova
