#include "base/error_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {
namespace {

// Keeps each piece the stream hands it and counts the flushes.
class RecordingBuffer : public std::streambuf {
 public:
  std::vector<std::string> pieces;
  int flushes = 0;

 protected:
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    pieces.emplace_back(text, static_cast<std::size_t>(count));
    return count;
  }
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      pieces.emplace_back(1, traits_type::to_char_type(c));
    }
    return traits_type::not_eof(c);
  }
  int sync() override {
    ++flushes;
    return 0;
  }
};

// One piece, so that a line written from another thread cannot land inside it, and a flush,
// so that it comes before what the program writes on its standard output next.
TEST(ErrorLine, GoesOutAsOnePieceAndIsFlushed) {
  struct Case {
    std::string_view Text;
    std::string_view Line;
  };
  using namespace std::string_view_literals;
  const Case cases[] = {
      {"no task document", "velmora: no task document\n"},
      {"", "velmora: \n"},
      {"two\nlines", "velmora: two\nlines\n"},
      {"a\0b"sv, "velmora: a\0b\n"sv},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    RecordingBuffer buffer;
    std::ostream errors(&buffer);
    WriteErrorLine(errors, c.Text);
    EXPECT_EQ(buffer.pieces, std::vector<std::string>{std::string(c.Line)});
    EXPECT_EQ(buffer.flushes, 1);
  }
}

}  // namespace
}  // namespace velmora
