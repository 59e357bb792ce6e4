// The files the program keeps for itself in its state, settings and temp folders (journals,
// tmp.dat, a settings file's new copy): opened without following a link, and only when what is
// there is a regular file of this user with one name. A named pipe, a device or a folder at the
// path is never read from or waited on: it is opened without blocking and its type is looked at
// before anything else.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace kestrova {

enum class OwnFileMode {
    Read,          // an existing file, for reading
    ReadWrite,     // an existing file, for reading and writing
    OpenOrCreate,  // reading and writing; a missing file is made, private to the user
    CreateNew,     // a new file only, private to the user, never one already there
};

struct StreamCloser {
    void operator()(std::FILE* file) const {
        if (file != nullptr)
            std::fclose(file);
    }
};
using OwnStream = std::unique_ptr<std::FILE, StreamCloser>;

// What stands at the path instead of a file of ours.
enum class NotOwn { None, Link, Folder, Pipe, Socket, Device, OtherUser, SecondName, Unknown };

struct OwnFileOpen {
    OwnStream file;  // binary, positioned at the start; null when not opened
    bool created = false;
    int error = 0;  // errno's value when the open failed for another reason than `notOwn`
    // What is at the path instead of a file of ours: "a symbolic link", "a named pipe",
    // "a folder", "a device", "another user's file", "a file with 2 names"; empty otherwise.
    std::string notOwn;
    NotOwn notOwnKind = NotOwn::None;
};

OwnFileOpen OpenOwnFile(const std::filesystem::path& path, OwnFileMode mode);

// Moves whatever is at `path` (a link itself, never what it leads to) aside, to a free name
// beside it that ends in ".set-aside-" and a number; that name, or empty (and `error` the
// system's words) when it cannot be moved.
std::filesystem::path SetAside(const std::filesystem::path& path, std::string& error);

}  // namespace kestrova
