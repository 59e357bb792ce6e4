// The downloaded body on disk (Windows): 1000-byte blocks counted from the body's start, each
// cut at its first NUL byte, written through the wide-character file API.
#pragma once

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace kestrova::winhttp {

class BlockFile {
  public:
    explicit BlockFile(std::filesystem::path path) : path_(std::move(path)) {}
    ~BlockFile();
    BlockFile(const BlockFile&) = delete;
    BlockFile& operator=(const BlockFile&) = delete;

    // Takes the next body bytes; false when they pass `maxBytes` in all, or a write failed
    // (then Error() says so). The file is created with the first byte.
    bool Take(std::string_view bytes, std::int64_t maxBytes);
    // After a whole answer: an empty body still leaves an (empty) file. False when the file
    // could not be created or written.
    bool Finish();
    // After anything else: no file is left at the path, not even an older one.
    void Discard();

    std::int64_t Received() const { return received_; }
    const std::string& Error() const { return error_; }

  private:
    bool Open();
    bool Store(std::string_view part);
    void Close();

    std::filesystem::path path_;
    HANDLE file_ = INVALID_HANDLE_VALUE;
    std::int64_t received_ = 0;
    bool blockCut_ = false;
    std::string error_;
};

}  // namespace kestrova::winhttp
