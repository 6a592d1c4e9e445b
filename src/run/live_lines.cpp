#include "run/live_lines.h"

namespace velmora {

void LiveLines::Feed(OutputStream stream, std::string_view bytes, std::string& ended) {
  if (bytes.empty()) {
    return;
  }
  const OutputStream other =
      stream == OutputStream::Output ? OutputStream::Error : OutputStream::Output;
  if (Of(other).HasOpen()) {
    ended += Of(other).TakeOpen();
    ended += '\n';
  }
  last_ = stream;
  Of(stream).Feed(bytes, ended);
}

std::optional<std::string> LiveLines::Open() const {
  const DisplayLines& open = last_ == OutputStream::Output ? output_ : error_;
  if (!open.HasOpen()) {
    return std::nullopt;
  }
  return open.Open();
}

void LiveLines::End(std::string& ended) {
  for (DisplayLines* lines : {&output_, &error_}) {
    if (lines->HasOpen()) {
      ended += lines->TakeOpen();
      ended += '\n';
    }
  }
  last_ = OutputStream::Output;
}

}  // namespace velmora
