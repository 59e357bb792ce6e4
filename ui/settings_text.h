// What the window tells about its settings file once it is up, in Japanese: a file it could not
// read (kept as it is), values not valid, and Host or Proxy lines outside [Config].
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "settings/resolved_settings.h"

namespace kestrova {

std::vector<QString> SettingsMessages(const ResolvedSettings& settings);

// One line showing the right form of the Host or Proxy value (`key`).
QString ExampleOfValue(const std::string& key);

}  // namespace kestrova
