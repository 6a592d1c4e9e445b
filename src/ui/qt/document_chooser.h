// The desktop's file chooser, asking for a task document: Qt's file dialog, which is the
// desktop's own (through its portal or platform theme) where one is available.
#pragma once

#include <optional>
#include <string>

#include "base/native_handle.h"

namespace velmora {

// The chosen file's name as the file system spells it, or nothing when the user cancelled.
// A stop signal (`stopSignals` readable: the stop signals' watch) cancels it too and is left
// in the watch, for the run to answer as any other.
std::optional<std::string> ChooseTaskDocument(NativeHandle stopSignals);

inline constexpr char ChooseDocumentCaption[] = "Choose a task document";

}  // namespace velmora
