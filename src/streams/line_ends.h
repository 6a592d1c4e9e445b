// The line ends of what the program writes to a file or pipe on Windows: CR LF, as Windows'
// own tools write. The text is made with LF; a CR LF already there stays one.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

// `text` with every LF that no CR comes right before turned into CR LF. A lone CR is kept as
// it is: it ends no line. `afterCr` says that the text written just before ended in CR, so
// that a CR LF split across two writes stays one.
std::string WithCrLfLineEnds(std::string_view text, bool afterCr = false);

// `text` with every CR LF turned into LF. A lone CR is kept, as above.
std::string WithLfLineEnds(std::string_view text);

}  // namespace velmora
