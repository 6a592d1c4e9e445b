// A child for the command-execution tests and benchmarks. It runs its arguments as a list of
// steps, left to right, for example
//   velmora_exec_helper bytes 10000 stderr oops exit 3
// Steps on every platform:
//   text STR          write STR to standard output
//   bytes N           write N bytes of a fixed pattern (every byte value, zero bytes and
//                     invalid UTF-8 included) to standard output, in 64 KiB writes
//   stderr STR        write STR to standard error
//   esc STR           write STR to standard output with \n, \r, \t, \e (escape) and a doubled
//                     backslash turned into their bytes (a command line carries no control byte)
//   escerr STR        the same to standard error
//   stderrbytes N     write N pattern bytes to standard error
//   emptywrite        one write of no bytes to standard output
//   cat               copy standard input to standard output until its end
//   count             read standard input to its end, then print the byte count
//   closein           close standard input
//   sleep MS          sleep MS milliseconds
//   grandchild MS     start a process that holds standard output and error open for MS
//                     milliseconds; print its process id and a line feed
//   ticker MS         like grandchild, but the grandchild writes "t\n" to standard output
//                     every 50 milliseconds while it lives
//   env NAME          print the value of environment variable NAME
//   cwd               print the current folder
//   mark PATH         create the file PATH
//   report            print what the platform tells about us (see the platform file)
//   exit N            exit with code N at once (N up to 4294967295 where codes are 32-bit)
// The platform files add their own steps. With no more steps the helper exits with 0.
#include "exec_helper.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace velmora::exec_helper {
namespace {

void WriteText(Stream stream, const std::string& text) {
  WriteAll(stream, text.data(), text.size());
}

void WritePattern(Stream stream, unsigned long long count) {
  std::vector<char> block(65536);
  for (std::size_t i = 0; i < block.size(); ++i) {
    block[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  }
  while (count > 0) {
    const std::size_t size = count < block.size() ? static_cast<std::size_t>(count) : block.size();
    WriteAll(stream, block.data(), size);
    count -= size;
  }
}

std::string Unescaped(const std::string& text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      bytes += text[i];
      continue;
    }
    switch (text[++i]) {
      case 'n':
        bytes += '\n';
        break;
      case 'r':
        bytes += '\r';
        break;
      case 't':
        bytes += '\t';
        break;
      case 'e':
        bytes += '\x1B';
        break;
      default:
        bytes += text[i];
        break;
    }
  }
  return bytes;
}

unsigned long long Number(const std::string& text) {
  return std::strtoull(text.c_str(), nullptr, 10);
}

void CopyInput(bool echo) {
  std::vector<char> buffer(65536);
  unsigned long long total = 0;
  for (;;) {
    const std::size_t got = ReadInput(buffer.data(), buffer.size());
    if (got == 0) {
      break;
    }
    total += got;
    if (echo) {
      WriteAll(Stream::Output, buffer.data(), got);
    }
  }
  if (!echo) {
    WriteText(Stream::Output, std::to_string(total));
  }
}

int Run(const std::vector<std::string>& args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& step = args[i];
    const std::string argument = i + 1 < args.size() ? args[i + 1] : "0";
    if (step == "text") {
      WriteText(Stream::Output, argument);
      ++i;
    } else if (step == "bytes") {
      WritePattern(Stream::Output, Number(argument));
      ++i;
    } else if (step == "stderr") {
      WriteText(Stream::Error, argument);
      ++i;
    } else if (step == "esc" || step == "escerr") {
      WriteText(step == "esc" ? Stream::Output : Stream::Error, Unescaped(argument));
      ++i;
    } else if (step == "stderrbytes") {
      WritePattern(Stream::Error, Number(argument));
      ++i;
    } else if (step == "emptywrite") {
      WriteAll(Stream::Output, "", 0);
    } else if (step == "cat" || step == "count") {
      CopyInput(step == "cat");
    } else if (step == "closein") {
      CloseInput();
    } else if (step == "sleep") {
      SleepMilliseconds(Number(argument));
      ++i;
    } else if (step == "env") {
      WriteText(Stream::Output, Environment(argument));
      ++i;
    } else if (step == "cwd") {
      const std::u8string folder = std::filesystem::current_path().u8string();
      WriteText(Stream::Output, std::string(folder.begin(), folder.end()));
    } else if (step == "mark") {
      std::ofstream(argument).put('x');
      ++i;
    } else if (step == "exit") {
      std::_Exit(static_cast<int>(static_cast<unsigned>(Number(argument))));
    } else if (!PlatformStep(args, i)) {
      WriteText(Stream::Error, "unknown step: " + step + "\n");
      return 99;
    }
  }
  return 0;
}

}  // namespace
}  // namespace velmora::exec_helper

int main(int argc, char** argv) {
  return velmora::exec_helper::Run(velmora::exec_helper::Arguments(argc, argv));
}
