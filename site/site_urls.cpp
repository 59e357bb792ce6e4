#include "site/site_urls.h"

#include <array>

#include "common/page_text.h"

namespace kestrova {
namespace {

// Positions match the category list; there is no code "07".
constexpr std::array<std::string_view, 9> kCategoryCodes = {"01", "02", "03", "04", "05",
                                                            "06", "08", "09", "99"};

std::string SiteRoot(std::string_view siteHost) {
    std::string url = "http://";
    url += siteHost;
    url += "/";
    return url;
}

}  // namespace

std::string CategoryCode(std::int32_t index) {
    if (index < 0 || index >= static_cast<std::int32_t>(kCategoryCodes.size()))
        return {};
    return std::string(kCategoryCodes[static_cast<std::size_t>(index)]);
}

std::string PrefectureCode(std::int32_t index) {
    return IntText(index + 1, 2);
}

std::string BuildQuery(std::int32_t prefectureIndex, std::int32_t categoryIndex) {
    return "&pref_code=" + PrefectureCode(prefectureIndex) +
           "&category_code=" + CategoryCode(categoryIndex);
}

std::string SearchUrl(std::string_view siteHost, std::string_view query) {
    std::string url = SiteRoot(siteHost);
    url += "search/spots?utf8=%E2%9C%93";
    url += query;
    url += "&commit=%E6%A4%9C%E7%B4%A2";
    return url;
}

std::string TargetUrl(std::string_view siteHost, std::string_view target) {
    std::string url = "http://";
    url += siteHost;
    url += target;
    return url;
}

std::string SpotUrl(std::string_view siteHost, std::string_view spotPath) {
    return SiteRoot(siteHost) + std::string(spotPath);
}

}  // namespace kestrova
