// A small tmpfs mounted on a folder for the lifetime of the object: a disk that fills up. Only
// root may mount one; the tests that need it skip elsewhere.
#pragma once

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace kestrova::test {

class SmallDisk {
  public:
    SmallDisk(std::filesystem::path where, const std::string& size) : where_(std::move(where)) {
        std::filesystem::create_directory(where_);
        if (::mount("tmpfs", where_.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0)
            error_ = std::strerror(errno);
    }
    ~SmallDisk() {
        if (error_.empty())
            ::umount2(where_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    const std::string& Error() const { return error_; }  // empty when mounted

  private:
    std::filesystem::path where_;
    std::string error_;
};

}  // namespace kestrova::test
