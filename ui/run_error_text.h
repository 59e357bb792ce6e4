// The window's words for a run that its output file kept from starting, or that an error ended
// early: one Japanese sentence for each kind of failure the engine reports. The engine's English
// reason stays for the command and its log.
#pragma once

#include <QString>

#include "run/run.h"

namespace kestrova {

// For an output the run could not open: in use, folder missing, no permission, or otherwise.
QString OutputErrorMessage(RunError kind, const QString& outputPath);

// For a run kept from starting because its journal cannot be kept in the state folder
// (RunError::Journal...): names that folder and what is wrong with it.
QString JournalErrorMessage(RunError kind, const QString& stateFolder);

// For a journal path that held something else (a link, a pipe, a folder...), moved aside.
QString JournalSetAsideMessage(const JournalSetAside& aside);

// For a run an error ended (RunOutcome::Failed); `pageFile` is the run's page file.
QString RunErrorMessage(const RunResult& result, const QString& outputPath,
                        const QString& pageFile);

}  // namespace kestrova
