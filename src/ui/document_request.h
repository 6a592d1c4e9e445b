// A window run asked for a task document it was not given: the desktop entry's
// "velmora --json=%f", started from the menu without a file, gives the "json" option with no
// value. The window then lets the user choose the document (with the desktop's file chooser)
// before the run starts; a start without the option at all stays as it was.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Not the demonstration, and the "json" option (its first occurrence, as the document's
// loader reads it) is given with an empty value.
bool AsksForDocument(std::span<const std::string> arguments);

// The arguments with `file` as the "json" option's value: one "--json=FILE" put first, which
// the first-occurrence rule then reads before the empty one.
std::vector<std::string> WithChosenDocument(std::span<const std::string> arguments,
                                            std::string_view file);

}  // namespace velmora
