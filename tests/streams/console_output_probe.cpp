// A windowed program that asks for the console run's output, started by
// velmora_console_parent with no standard handles. Prints one line through std::cout and exits
// 0 when it got an output, 3 when there was none to get, 4 when the line could not be written.
#include <iostream>

#include "streams/standard_streams.h"

int main() {
  if (!velmora::OpenConsoleOutput(velmora::KeepStandardStreamsOpen())) {
    return 3;
  }
  std::cout << "on the console" << std::endl;
  return std::cout ? 0 : 4;
}
