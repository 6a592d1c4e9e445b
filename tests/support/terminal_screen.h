// What a terminal shows after it has been sent `bytes`: CR goes back to the start of the
// line, LF to the start of the next one (a terminal's usual output setting makes LF a CR LF),
// every other byte is drawn over what stands at the cursor. The rows come back with their
// trailing blanks removed, and the empty rows at the end dropped.
// Enough for lines rewritten in place; of the escape sequences only ESC [ K (erase to the
// line's end), no wrapping.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora::test {

inline std::vector<std::string> TerminalScreen(std::string_view bytes) {
  std::vector<std::string> rows(1);
  std::size_t column = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (bytes.substr(i, 3) == "\x1B[K") {
      if (rows.back().size() > column) {
        rows.back().resize(column);
      }
      i += 2;
    } else if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      rows.emplace_back();
      column = 0;
    } else {
      std::string& row = rows.back();
      if (row.size() <= column) {
        row.resize(column + 1, ' ');
      }
      row[column++] = c;
    }
  }
  for (std::string& row : rows) {
    row.erase(row.find_last_not_of(' ') + 1);
  }
  while (!rows.empty() && rows.back().empty()) {
    rows.pop_back();
  }
  return rows;
}

}  // namespace velmora::test
