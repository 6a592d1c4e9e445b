// A task's own window, for the test that the progress window does not cover it: shows a
// top-level window captioned TITLE, then waits until the file MARK exists (at most a minute)
// and ends. 2 on a wrong call, 3 when the window cannot be made.
// Usage: velmora_task_window TITLE MARK
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fputs("usage: velmora_task_window TITLE MARK\n", stderr);
    return 2;
  }
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"VelmoraTaskWindow";
  RegisterClassW(&windowClass);
  HWND window =
      CreateWindowExW(0, windowClass.lpszClassName, argv[1], WS_OVERLAPPEDWINDOW | WS_VISIBLE, 600,
                      300, 240, 120, nullptr, nullptr, windowClass.hInstance, nullptr);
  if (window == nullptr) {
    return 3;
  }
  const ULONGLONG giveUp = GetTickCount64() + 60000;
  while (GetFileAttributesW(argv[2]) == INVALID_FILE_ATTRIBUTES && GetTickCount64() < giveUp) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      DispatchMessageW(&message);
    }
  }
  DestroyWindow(window);
  return 0;
}
