// A settings file's bytes as UTF-8 text and back, in the file's own encoding: bytes as they are
// (UTF-8, ASCII or the Windows code page), or UTF-16 with a byte-order mark, little- or
// big-endian, as Notepad saves "Unicode". A file that is neither is not understood.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

enum class ProfileEncoding { Bytes, Utf16Le, Utf16Be };

// Why a settings file's text could not be understood.
enum class ProfileProblem {
    None,
    CannotRead,  // the file is there but cannot be opened or read
    ZeroByte,    // a NUL in the text: not a text file (or UTF-16 without its byte-order mark)
    BadUtf16,    // a byte-order mark, then an odd byte count or an unpaired surrogate
};

struct ProfileText {
    ProfileEncoding encoding = ProfileEncoding::Bytes;
    std::string utf8;  // with the byte-order mark, as U+FEFF, when the file has one
};

// The text of `bytes`; `problem` says why there is none.
std::optional<ProfileText> DecodeProfile(std::string_view bytes, ProfileProblem& problem);
// The bytes of `text` in its encoding; text that is not UTF-8 is written as U+FFFD in UTF-16.
std::string EncodeProfile(const ProfileText& text);
// Whether `text` can be written in `encoding` as it is (UTF-16 holds well-formed UTF-8 only).
bool EncodingHolds(ProfileEncoding encoding, std::string_view text);

}  // namespace kestrova
