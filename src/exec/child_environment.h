// The environment a child gets when a command changes it: the program's own entries
// ("NAME=value") with the changes applied in order. Header-only and written over the
// character type, so that Windows works on its wide block as it is, without a round trip
// through UTF-8 that would change a name it cannot convert.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The name of an entry: up to its first "=" after the first character (Windows keeps the
// current folders of its drives as entries such as "=C:=C:\\work"), the whole entry without
// one.
template <typename Char>
std::basic_string_view<Char> EnvironmentEntryName(std::basic_string_view<Char> entry) {
  const auto equals = entry.find(Char('='), 1);
  return equals == std::basic_string_view<Char>::npos ? entry : entry.substr(0, equals);
}

// Whether a change's name can be set at all: not empty, no "=" after its first character, no
// zero byte. Its value must hold no zero byte either.
template <typename Char>
bool ValidEnvironmentName(std::basic_string_view<Char> name) {
  return !name.empty() && name.find(Char('='), 1) == std::basic_string_view<Char>::npos &&
         name.find(Char(0)) == std::basic_string_view<Char>::npos;
}

// `entries` with each change applied in turn: a set name replaces every entry of that name
// (the first keeps its place, the others go) or is appended; a removed name takes every entry
// of that name out. `sameName` compares two names (exactly on POSIX; ignoring case on Windows).
template <typename Char, typename SameName>
std::vector<std::basic_string<Char>> ChangedEnvironment(
    std::vector<std::basic_string<Char>> entries,
    const std::vector<std::pair<std::basic_string<Char>, std::optional<std::basic_string<Char>>>>&
        changes,
    const SameName& sameName) {
  using Text = std::basic_string<Char>;
  using View = std::basic_string_view<Char>;
  for (const auto& change : changes) {
    // Named, not bound: clang 14 lambdas cannot capture structured bindings.
    const Text& name = change.first;
    const std::optional<Text>& value = change.second;
    const auto matches = [&](const Text& entry) {
      return sameName(EnvironmentEntryName(View(entry)), View(name));
    };
    auto first = std::find_if(entries.begin(), entries.end(), matches);
    if (value && first != entries.end()) {
      *first = name + Char('=') + *value;
      ++first;
    }
    entries.erase(std::remove_if(first, entries.end(), matches), entries.end());
    if (value && std::none_of(entries.begin(), entries.end(), matches)) {
      entries.push_back(name + Char('=') + *value);
    }
  }
  return entries;
}

}  // namespace velmora
