// The program's own files on either platform: a regular file of ours opens; a folder, a link, a
// named pipe or a file with a second name at the path is told for what it is, never opened,
// followed, read or waited on; a new file is never one already there.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "common/own_file.h"
#include "tests/support/temp_folder.h"

namespace kestrova::test {
namespace {

namespace fs = std::filesystem;

TEST(OwnFileTest, ARegularFileOfOursOpensAndANewOneIsNeverAnExistingOne) {
    TempFolder dir;
    const fs::path path = dir / "journal";
    OwnFileOpen made = OpenOwnFile(path, OwnFileMode::CreateNew);
    ASSERT_TRUE(made.file) << made.error;
    EXPECT_TRUE(made.created);
    ASSERT_GE(std::fputs("kept", made.file.get()), 0);
    made.file.reset();
    EXPECT_EQ(OpenOwnFile(path, OwnFileMode::CreateNew).error, EEXIST);
    EXPECT_EQ(ReadFileBytes(path), "kept");

    OwnFileOpen again = OpenOwnFile(path, OwnFileMode::OpenOrCreate);
    ASSERT_TRUE(again.file);
    EXPECT_FALSE(again.created);
    EXPECT_EQ(again.notOwnKind, NotOwn::None);
    EXPECT_EQ(OpenOwnFile(dir / "missing", OwnFileMode::Read).error, ENOENT);
}

TEST(OwnFileTest, WhatIsNotAFileOfOursIsToldAndLeftAlone) {
    TempFolder dir;
    WriteFileBytes(dir / "victim", "root:x:0:0");
    struct Case {
        const char* name;
        NotOwn kind;
        bool (*make)(const fs::path& at, const fs::path& victim);
    };
    const Case cases[] = {
        {"folder", NotOwn::Folder,
         [](const fs::path& at, const fs::path&) { return fs::create_directory(at); }},
        {"second name", NotOwn::SecondName,
         [](const fs::path& at, const fs::path& victim) {
             std::error_code error;
             fs::create_hard_link(victim, at, error);
             return !error;
         }},
        {"link", NotOwn::Link,
         [](const fs::path& at, const fs::path& victim) {
             std::error_code error;
             fs::create_symlink(victim, at, error);  // may need a privilege on Windows
             return !error;
         }},
#ifndef _WIN32
        {"named pipe", NotOwn::Pipe,
         [](const fs::path& at, const fs::path&) { return ::mkfifo(at.c_str(), 0600) == 0; }},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path at = dir / (std::string("journal-") + c.name);
        if (!c.make(at, dir / "victim")) {
#ifdef _WIN32
            if (c.kind == NotOwn::Link)
                continue;  // a user without the privilege to make links meets none either
#endif
            ADD_FAILURE() << "cannot make it here";
            continue;
        }
        for (const OwnFileMode mode :
             {OwnFileMode::Read, OwnFileMode::ReadWrite, OwnFileMode::OpenOrCreate}) {
            const OwnFileOpen opened = OpenOwnFile(at, mode);
            EXPECT_FALSE(opened.file);
            EXPECT_EQ(opened.notOwnKind, c.kind) << opened.notOwn;
        }
        EXPECT_FALSE(OpenOwnFile(at, OwnFileMode::CreateNew).file);

        std::string error;
        const fs::path aside = SetAside(at, error);
        ASSERT_FALSE(aside.empty()) << error;
        EXPECT_FALSE(fs::exists(fs::symlink_status(at)));
        EXPECT_TRUE(fs::exists(fs::symlink_status(aside))) << "it was not moved, but lost";
    }
    EXPECT_EQ(ReadFileBytes(dir / "victim"), "root:x:0:0");
}

}  // namespace
}  // namespace kestrova::test
