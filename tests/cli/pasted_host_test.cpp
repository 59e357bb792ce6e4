// What people paste for the site's address, read the same way from tvr.ini's Host (which the
// window reads too) and from the command's --host.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_site.h"
#include "cli/fetch_args.h"
#include "common/path_text.h"
#include "site/site_address.h"
#include "tests/support/temp_folder.h"

namespace kestrova::test {
namespace {

// One row gives the raw text and the host every reader must get from it; an empty host means each
// reader must refuse the text.
struct PastedHost {
    std::string_view pasted;
    std::optional<std::string_view> host;  // nothing: not a site's address
};

constexpr PastedHost kPastedHosts[] = {
    {"directory.example.jp", "directory.example.jp"},
    {"directory.example.jp:8080", "directory.example.jp:8080"},
    {"http://directory.example.jp/", "directory.example.jp"},
    {"http://directory.example.jp", "directory.example.jp"},
    {"HTTP://Directory.Example.jp:8470/", "Directory.Example.jp:8470"},
    {"http://directory.example.jp/search/spots?utf8=%E2%9C%93", "directory.example.jp"},
    {"directory.example.jp/spot/104321", "directory.example.jp"},
    {"  http://127.0.0.1:8470/  ", "127.0.0.1:8470"},
    {"http://[::1]:8470/", "[::1]:8470"},
    {"https://directory.example.jp/", std::nullopt},  // the site is read over http
    {"http://user@directory.example.jp/", std::nullopt},
    {"http://", std::nullopt},
    {"/search/spots", std::nullopt},
    {"directory example.jp", std::nullopt},
    {"directory.example.jp:0", std::nullopt},
    {"ftp://directory.example.jp/", std::nullopt},
};

TEST(PastedHostTest, TvrIniAndTheCommandLineTakeTheSameForms) {
    const TempFolder dir;
    for (const PastedHost& c : kPastedHosts) {
        SCOPED_TRACE(std::string(c.pasted));
        EXPECT_EQ(HostOfAddress(c.pasted),
                  c.host ? std::optional<std::string>(*c.host) : std::nullopt);

        // The other options are filled in with values that parse, so a usage error here can only
        // come from --host.
        const ParsedArgs fromOption = ParseFetchArgs(std::vector<std::string_view>{
            "--area", "1", "--category", "1", "--output", "out.csv", "--host", c.pasted});
        // A failed ASSERT returns from the whole test, so the rows after it go unchecked; the
        // EXPECT lines let the loop go on.
        ASSERT_EQ(fromOption.action, c.host ? ArgsAction::Run : ArgsAction::UsageError);
        if (c.host) {
            EXPECT_EQ(fromOption.args.host, *c.host);
        } else {
            EXPECT_NE(fromOption.error.find("e.g. --host directory.example.jp"), std::string::npos)
                << fromOption.error;
        }

        const std::filesystem::path ini = dir.Path() / "tvr.ini";
        WriteFileBytes(ini, "[Config]\r\nHost=" + std::string(c.pasted) + "\r\n");
        // The argument vector holds only views, so the joined text needs a named string that
        // outlives the call.
        const std::string settingsOption = "--settings=" + PathText(ini);
        const ParsedArgs fromFile = ParseFetchArgs(std::vector<std::string_view>{
            "--area", "1", "--category", "1", "--output", "out.csv", settingsOption});
        // Unlike a bad --host, a bad Host in the file does not fail parsing: the action is still
        // Run, and the refusal shows up only in the blocking list from ResolveCommandSite.
        ASSERT_EQ(fromFile.action, ArgsAction::Run) << fromFile.error;
        const CommandSite site = ResolveCommandSite(fromFile.args, dir.Path());
        if (c.host) {
            EXPECT_EQ(site.host, *c.host);
            EXPECT_EQ(site.hostSource, SettingSource::SettingsFile);
            EXPECT_TRUE(site.blocking.empty());
        } else {
            // The size is asserted first because front() on an empty vector is undefined.
            ASSERT_EQ(site.blocking.size(), 1u);
            EXPECT_NE(site.blocking.front().find("e.g. Host=directory.example.jp"),
                      std::string::npos)
                << site.blocking.front();
        }
    }
}

TEST(PastedHostTest, AProxyMayComeWithoutItsScheme) {
    EXPECT_EQ(ProxyOfAddress("proxy.example.jp:8080"), "http://proxy.example.jp:8080");
    EXPECT_EQ(ProxyOfAddress(" http://proxy.example.jp:8080/ "), "http://proxy.example.jp:8080");
    EXPECT_EQ(ProxyOfAddress("http://proxy.example.jp"), "http://proxy.example.jp:80");
    EXPECT_EQ(ProxyOfAddress("[::1]:3128"), "http://[::1]:3128");
    EXPECT_EQ(ProxyOfAddress("None"), std::nullopt);
    EXPECT_EQ(ProxyOfAddress("proxy.example.jp"), std::nullopt);
    EXPECT_EQ(ProxyOfAddress("https://proxy.example.jp:8080"), std::nullopt);
    EXPECT_EQ(ProxyOfAddress("user:secret@proxy.example.jp:8080"), std::nullopt);
}

}  // namespace
}  // namespace kestrova::test
