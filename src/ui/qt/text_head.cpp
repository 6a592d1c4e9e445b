#include "ui/qt/text_head.h"

#include <algorithm>
#include <cstddef>

#include "base/utf8_text.h"

namespace velmora {

TextHead Utf8Head(std::string_view utf8, qsizetype maxUnits) {
  // Every UTF-16 unit takes at most three bytes (a four-byte character gives two units), so
  // this many bytes hold the units asked for whenever the text has them.
  const auto limit = static_cast<std::size_t>(std::max<qsizetype>(maxUnits, 0)) * 3;
  std::size_t bytes = std::min(utf8.size(), limit);
  if (bytes < utf8.size()) {
    std::size_t lead = bytes;
    for (int back = 0; back < 3 && lead > 0 && IsContinuationByte(utf8[lead]); ++back) {
      --lead;
    }
    if (!IsContinuationByte(utf8[lead])) {
      bytes = lead;
    }
  }
  TextHead head;
  head.Text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(bytes));
  head.Cut = bytes < utf8.size();
  if (head.Text.size() > maxUnits) {
    qsizetype keep = std::max<qsizetype>(maxUnits, 0);
    if (keep > 0 && head.Text.at(keep - 1).isHighSurrogate()) {
      --keep;
    }
    head.Text.truncate(keep);
    head.Cut = true;
  }
  return head;
}

QString WithEllipsis(const TextHead& head) {
  return head.Cut ? head.Text + QChar(0x2026) : head.Text;
}

}  // namespace velmora
