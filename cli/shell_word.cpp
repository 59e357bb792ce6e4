/*
 * Checks an argument byte by byte and quotes it when it is empty or holds something special, by
 * the rules of the platform built for.
 */
#include "cli/shell_word.h"

namespace kestrova {

namespace {

bool IsPlain(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c >= 0x80 ||
           std::string_view("_-./:=,+@%").find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

std::string ShellWord(const std::string& word) {
    bool plain = !word.empty();
    for (const char c : word)
        plain = plain && IsPlain(static_cast<unsigned char>(c));
#ifdef _WIN32
    plain = plain || (word.find_first_of(" \t&|<>^\"") == std::string::npos && !word.empty());
    return plain ? word : "\"" + word + "\"";
#else
    if (plain)
        return word;
    std::string quoted = "'";
    // A single quote cannot stand inside single quotes, so each closes them, adds an escaped one
    // and reopens: a'b becomes 'a'\''b'.
    for (const char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
#endif
}

}  // namespace kestrova
