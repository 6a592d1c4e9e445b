// Scratch files and folders of the tests under the temporary folder: names that no other test,
// process or earlier run takes, and owners that remove what they name however the test ends.
#pragma once

#include <atomic>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace velmora::test {

// "STEM-RUN-N[EXTENSION]" under the temporary folder. RUN is 64 random bits drawn once per
// process: a process id alone is no such mark, since Wine hands out the same small ones run
// after run, and a run that was killed leaves its names behind. N counts this process's names.
inline std::filesystem::path UniqueTemporaryPath(std::string_view stem,
                                                 std::string_view extension = {}) {
  static const std::string run = [] {
    std::random_device device;
    const std::uint64_t value = (std::uint64_t{device()} << 32U) | device();
    char digits[16];
    const char* const end = std::to_chars(std::begin(digits), std::end(digits), value, 16).ptr;
    return std::string(static_cast<const char*>(digits), end);
  }();
  static std::atomic<std::uint64_t> count{0};
  std::string name(stem);
  name += '-';
  name += run;
  name += '-';
  name += std::to_string(count++);
  name += extension;
  return std::filesystem::temp_directory_path() / name;
}

// The path as UTF-8, on every platform.
inline std::string Utf8Path(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

inline std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A unique name under the temporary folder that nothing holds yet, for the file or folder the
// test (or a program it starts) makes there; whatever is there then goes with the object.
class ScratchPath {
 public:
  explicit ScratchPath(std::string_view stem, std::string_view extension = {})
      : path_(UniqueTemporaryPath(stem, extension)) {}
  ~ScratchPath() {
    std::error_code failed;
    std::filesystem::remove_all(path_, failed);
    if (failed) {
      // A test took write access away to see a refusal: give it back and try once more.
      std::error_code ignored;
      std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
      for (auto entry = std::filesystem::recursive_directory_iterator(path_, ignored);
           entry != std::filesystem::recursive_directory_iterator(); entry.increment(ignored)) {
        std::filesystem::permissions(entry->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
      }
      std::filesystem::remove_all(path_, ignored);
    }
  }
  ScratchPath(const ScratchPath&) = delete;
  ScratchPath& operator=(const ScratchPath&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A fresh, empty folder of the owner's only, removed with everything in it. It lies alone in a
// private folder of a unique name, which goes with it: what the test renames or moves beside it
// goes as well.
class ScratchFolder {
 public:
  explicit ScratchFolder(std::string_view stem = "velmora-test") : root_(stem) {
    for (const std::filesystem::path& folder : {root_.Path(), path_}) {
      std::filesystem::create_directory(folder);
      std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    }
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string Utf8() const { return Utf8Path(path_); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      names.push_back(Utf8Path(entry.path().filename()));
    }
    return names;
  }
  std::size_t EntryCount() const { return Names().size(); }

 private:
  ScratchPath root_;
  std::filesystem::path path_ = root_.Path() / "scratch";
};

}  // namespace velmora::test
