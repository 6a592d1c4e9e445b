// The program's one-line messages on the error output: "velmora: ", the text and a line end.
// The line goes out in one write and is flushed, so that it stands whole and in its place
// among what other threads and the standard output write.
#pragma once

#include <ostream>
#include <string_view>

namespace velmora {

void WriteErrorLine(std::ostream& errors, std::string_view text);

// The same on the C library's standard error, for the writers that use the C library's
// streams (std::cerr, synchronised with them, writes there as well).
void WriteErrorLine(std::string_view text);

}  // namespace velmora
