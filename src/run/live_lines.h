// A running task's two output streams as the lines a display shows while it runs: each stream
// goes through a DisplayLines of its own (escape sequences removed, a CR rewriting its line),
// and the lines they end come in the order they were read.
//
// A display has room for one line still being written, after all the others: the open line.
// When one stream writes while the other's line is open, that line is ended as it stands, so
// that nothing either stream wrote is lost or shown out of order; its rest comes on a line of
// its own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/display_lines.h"
#include "exec/output_stream.h"

namespace velmora {

class LiveLines {
 public:
  // The next piece of `stream`; each line that is now complete is appended to `ended`, in
  // order, each followed by '\n'.
  void Feed(OutputStream stream, std::string_view bytes, std::string& ended);
  // The open line to show after the others, if there is one.
  std::optional<std::string> Open() const;
  // The task has ended: an open line is ended as it stands, and both streams start afresh.
  void End(std::string& ended);

 private:
  DisplayLines& Of(OutputStream stream) {
    return stream == OutputStream::Output ? output_ : error_;
  }

  DisplayLines output_;
  DisplayLines error_;
  OutputStream last_ = OutputStream::Output;
};

}  // namespace velmora
