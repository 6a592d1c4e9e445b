#include <vector>

#include "base/command_line.h"
#include "base/wide_text.h"

namespace velmora {

void SetWideProcessArguments(int argc, const wchar_t* const* argv) {
  std::vector<std::string> utf8;
  for (int i = 0; i < argc; ++i) {
    utf8.push_back(argv[i] != nullptr ? Utf8FromWide(argv[i]) : std::string());
  }
  std::vector<const char*> pointers;
  for (const std::string& argument : utf8) {
    pointers.push_back(argument.c_str());
  }
  SetProcessArguments(argc, pointers.data());
}

}  // namespace velmora
