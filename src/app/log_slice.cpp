#include "app/log_slice.h"

namespace velmora {
namespace {

bool IsContinuationByte(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U;
}

}  // namespace

std::size_t LogSliceEnd(const std::string& text, std::size_t begin, std::size_t sliceBytes) {
  const std::size_t end = begin + sliceBytes;
  if (end >= text.size()) {
    return text.size();
  }
  std::size_t cut = end;
  for (int back = 0; back < 3 && cut > begin + 1 && IsContinuationByte(text[cut]); ++back) {
    --cut;
  }
  if (IsContinuationByte(text[cut])) {
    cut = end;  // not a valid sequence anyway
  }
  if (cut > begin + 1 && text[cut - 1] == '\r' && text[cut] == '\n') {
    --cut;
  }
  return cut;
}

}  // namespace velmora
