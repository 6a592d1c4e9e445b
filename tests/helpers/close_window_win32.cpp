// Asks Velmora's progress window to close, as its close button does (WM_CLOSE), once it is
// there: waits up to 30 s for it. 0 when the request was posted, 1 when no window came.
// Usage: velmora_close_window
#include <windows.h>

int wmain() {
  for (int tries = 0; tries < 300; ++tries) {
    if (HWND window = FindWindowW(L"VelmoraVisMain", nullptr); window != nullptr) {
      return PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
    }
    Sleep(100);
  }
  return 1;
}
