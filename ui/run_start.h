// What a run needs from the window before it starts: the selection, read once on the UI
// thread, and a place for the page file (the output file's name comes from the save dialog,
// ui/dialogs.h).
#pragma once

#include <QString>

#include <filesystem>

#include "site/selection.h"
#include "ui/check_list.h"

namespace kestrova {

// The ticked items of both lists, in list order, with their names.
Selection ReadSelection(const CheckList& categories, const CheckList& prefectures);

// Whether the page file of a run can be created at `tempFile`. Without it every download would
// fail and the run would look like an unreachable site.
bool CanCreateTempFile(const std::filesystem::path& tempFile);

}  // namespace kestrova
