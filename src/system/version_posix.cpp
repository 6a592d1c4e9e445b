#include <fcntl.h>
#include <gelf.h>
#include <libelf.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <optional>

#include "base/native_handle.h"
#include "system/process_environment.h"
#include "system/version.h"

namespace velmora {
namespace {

struct ElfCloser {
  void operator()(Elf* elf) const { elf_end(elf); }
};

// The version words of the first well-formed version note in `data`.
std::optional<std::array<std::uint32_t, 2>> FindVersionNote(Elf_Data* data) {
  std::size_t offset = 0;
  GElf_Nhdr header;
  std::size_t nameOffset = 0;
  std::size_t descOffset = 0;
  while (offset < data->d_size) {
    const std::size_t next = gelf_getnote(data, offset, &header, &nameOffset, &descOffset);
    if (next == 0) {
      break;
    }
    offset = next;
    const auto* bytes = static_cast<const char*>(data->d_buf);
    const std::string_view name(bytes + nameOffset, header.n_namesz);
    if (header.n_type == VersionNoteType && header.n_descsz == 4 * sizeof(std::uint32_t) &&
        name.size() == VersionNoteName.size() + 1 && name.starts_with(VersionNoteName) &&
        name.back() == '\0') {
      std::array<std::uint32_t, 2> words{};
      std::memcpy(words.data(), bytes + descOffset, sizeof words);
      return words;
    }
  }
  return std::nullopt;
}

}  // namespace

std::string ApplicationVersion(std::string_view fileName) {
  const std::string path = fileName.empty() ? ExecutablePath() : std::string(fileName);
  if (path.empty() || elf_version(EV_CURRENT) == EV_NONE) {
    return {};
  }
  const UniqueHandle file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.Valid()) {
    return {};
  }
  const int fd = static_cast<int>(file.Get());
  const std::unique_ptr<Elf, ElfCloser> elf(elf_begin(fd, ELF_C_READ, nullptr));
  std::size_t namesIndex = 0;
  if (!elf || elf_kind(elf.get()) != ELF_K_ELF || elf_getshdrstrndx(elf.get(), &namesIndex) != 0) {
    return {};
  }
  for (Elf_Scn* section = elf_nextscn(elf.get(), nullptr); section != nullptr;
       section = elf_nextscn(elf.get(), section)) {
    GElf_Shdr header;
    if (gelf_getshdr(section, &header) == nullptr || header.sh_type != SHT_NOTE) {
      continue;
    }
    const char* name = elf_strptr(elf.get(), namesIndex, header.sh_name);
    if (name == nullptr || VersionNoteSection != name) {
      continue;
    }
    for (Elf_Data* data = elf_getdata(section, nullptr); data != nullptr;
         data = elf_getdata(section, data)) {
      if (const auto words = FindVersionNote(data)) {
        return FormatFileVersion((*words)[0], (*words)[1]);
      }
    }
  }
  return {};
}

}  // namespace velmora
