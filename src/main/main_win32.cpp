// The Windows entry: a GUI-subsystem program with a Unicode entry. The arguments are those the
// run-time library split from the command line, in UTF-8.
#include <windows.h>

#include <string>
#include <vector>

#include "base/wide_text.h"
#include "main/velmora_main.h"

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR /*commandLine*/,
                    int /*show*/) {
  std::vector<std::string> arguments;
  for (int i = 0; i < __argc; ++i) {
    arguments.push_back(velmora::Utf8FromWide(__wargv[i]));
  }
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) {
    argv.push_back(argument.c_str());
  }
  argv.push_back(nullptr);
  velmora::VelmoraMain(static_cast<int>(arguments.size()), argv.data());
}
