// The words of the question a finished run asks: what was saved where, which pages could not be
// fetched, and whether to open the file.
#pragma once

#include <QString>

#include "run/run.h"

namespace kestrova {

// The full path stands in the rows line up to this many characters; a longer one follows the
// file's name on a line of its own.
inline constexpr qsizetype kLongPathCharacters = 60;

QString CompletionQuestion(const RunResult& result, const QString& outputPath);

// Shown when the site could not be reached: at once, or for longer than the outage limit after
// rows were written (which are kept, and named).
QString UnreachableMessage(const RunResult& result, const QString& outputPath);

// Shown when the searches listed spots but not one spot page could be fetched: the file was
// left as it was, and the next run on it can continue.
QString SpotsFailedMessage(const RunResult& result, const QString& outputPath);

// Shown when the desktop has no program for the file.
QString OpenFailedMessage(const QString& outputPath);

}  // namespace kestrova
