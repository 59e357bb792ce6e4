// The words for how far a run has come and how long the rest should take, shown in the progress
// bar's tooltip (and the taskbar button's, where the platform has one):
//   取得済み 120件（判明分 480件中）
//   経過時間 4分10秒
//   残り時間 約12分
#pragma once

#include <QString>

#include "run/run_pace.h"

namespace kestrova {

QString TimeLeftText(const RunProgress& progress);

}  // namespace kestrova
