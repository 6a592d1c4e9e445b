// The running program's own path, for the test programs and the helper on Windows.
#pragma once

#include <windows.h>

#include <string>

namespace velmora::test_programs {

inline std::wstring ModulePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace velmora::test_programs
