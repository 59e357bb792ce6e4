// An environment variable set for one scope, restored (or removed again) when it ends. Names
// and values are UTF-8 on every platform.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "common/path_text.h"

namespace kestrova::test {

// The variable that names the temp folder: TMPDIR on Linux; on Windows TMP, which the system's
// temp path reads first.
#ifdef _WIN32
inline constexpr const char* kTempFolderVariable = "TMP";
#else
inline constexpr const char* kTempFolderVariable = "TMPDIR";
#endif

class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name), old_(Get(name)) {
        Set(name_, value);
    }
    ~ScopedEnv() { Set(name_, old_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    // Windows keeps the environment in UTF-16: the values cross through the path helper's UTF-8.
#ifdef _WIN32
    static std::optional<std::string> Get(const char* name) {
        const wchar_t* value = ::_wgetenv(PathFromText(name).c_str());
        return value != nullptr ? std::optional(PathText(value)) : std::nullopt;
    }
    static void Set(const char* name, const std::optional<std::string>& value) {
        ::_wputenv_s(PathFromText(name).c_str(), PathFromText(value.value_or("")).c_str());
    }
#else
    static std::optional<std::string> Get(const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    }
    static void Set(const char* name, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
#endif

    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace kestrova::test
