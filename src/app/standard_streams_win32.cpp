#include <windows.h>

#include "app/standard_streams.h"

namespace velmora {

// A GUI-subsystem program gets no console: its standard handles are those it was started with
// (redirected ones) or none. None is left as it is; the run-time library's streams drop what is
// written to a missing handle, and no later handle can take a standard one's place.
bool KeepStandardStreamsOpen() noexcept {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  return output != nullptr && output != INVALID_HANDLE_VALUE;
}

bool StandardOutputIsTerminal() noexcept {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

}  // namespace velmora
