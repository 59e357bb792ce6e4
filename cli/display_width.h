// How many terminal columns a UTF-8 text takes.
#pragma once

#include <string_view>

namespace kestrova {

// ASCII takes one column, everything else two: kana and kanji do, and the few other characters
// the command writes are counted wide to be safe.
int DisplayWidth(std::string_view text);

}  // namespace kestrova
