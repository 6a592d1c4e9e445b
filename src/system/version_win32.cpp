#include <windows.h>

#include <vector>

#include "base/wide_text.h"
#include "system/process_environment.h"
#include "system/version.h"

namespace velmora {
namespace {

using SizeFunction = DWORD(WINAPI*)(LPCWSTR, LPDWORD);
using InfoFunction = BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD, LPVOID);
using QueryFunction = BOOL(WINAPI*)(LPCVOID, LPCWSTR, LPVOID*, PUINT);

// The version calls, bound by name from version.dll the first time they are needed. The
// library comes from the system folder only: a version.dll planted beside the executable
// must not be run. The wide variants serve every call, so that a path outside the ANSI code
// page reads like any other.
class VersionLibrary {
 public:
  VersionLibrary()
      : module_(LoadLibraryExW(L"version.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)),
        size_(Bind<SizeFunction>("GetFileVersionInfoSizeW")),
        info_(Bind<InfoFunction>("GetFileVersionInfoW")),
        query_(Bind<QueryFunction>("VerQueryValueW")) {}
  ~VersionLibrary() {
    if (module_ != nullptr) {
      FreeLibrary(module_);
    }
  }
  VersionLibrary(const VersionLibrary&) = delete;
  VersionLibrary& operator=(const VersionLibrary&) = delete;

  bool Bound() const { return size_ != nullptr && info_ != nullptr && query_ != nullptr; }
  SizeFunction Size() const { return size_; }
  InfoFunction Info() const { return info_; }
  QueryFunction Query() const { return query_; }

 private:
  template <typename Function>
  Function Bind(const char* name) const {
    if (module_ == nullptr) {
      return nullptr;
    }
    // GetProcAddress hands back a generic function pointer; the declared types above are
    // those of version.dll's exports.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
  }

  HMODULE module_;
  SizeFunction size_;
  InfoFunction info_;
  QueryFunction query_;
};

const VersionLibrary& Library() {
  static const VersionLibrary library;
  return library;
}

}  // namespace

std::string ApplicationVersion(std::string_view fileName) {
  const std::wstring path = WideFromUtf8(fileName.empty() ? ExecutablePath() : fileName);
  const VersionLibrary& library = Library();
  if (path.empty() || !library.Bound()) {
    return {};
  }
  DWORD ignored = 0;
  const DWORD size = library.Size()(path.c_str(), &ignored);
  if (size == 0) {
    return {};
  }
  std::vector<unsigned char> buffer(size);
  if (!library.Info()(path.c_str(), 0, size, buffer.data())) {
    return {};
  }
  void* block = nullptr;
  UINT length = 0;
  if (!library.Query()(buffer.data(), L"\\", &block, &length) || block == nullptr ||
      length < sizeof(VS_FIXEDFILEINFO)) {
    return {};
  }
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(block);
  if (fixed->dwSignature != 0xFEEF04BDU) {
    return {};
  }
  return FormatFileVersion(fixed->dwFileVersionMS, fixed->dwFileVersionLS);
}

}  // namespace velmora
