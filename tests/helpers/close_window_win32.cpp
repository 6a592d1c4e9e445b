// Asks Velmora's progress window whose caption is TITLE to close, as its close button does
// (WM_CLOSE), once it is there: waits up to 30 s for it. The caption keeps the request off the
// progress windows that other tests running at the same time show. 0 when the request was
// posted, 1 when no such window came, 2 on a wrong call.
// Usage: velmora_close_window TITLE
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fputs("usage: velmora_close_window TITLE\n", stderr);
    return 2;
  }
  for (int tries = 0; tries < 300; ++tries) {
    if (HWND window = FindWindowW(L"VelmoraVisMain", argv[1]); window != nullptr) {
      return PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
    }
    Sleep(100);
  }
  std::fputs("velmora_close_window: no progress window with that caption came\n", stderr);
  return 1;
}
