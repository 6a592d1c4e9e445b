#include "base/paths.h"

#include <algorithm>

namespace velmora {

std::string JoinPath(std::span<const std::string_view> parts, bool endWithSeparator,
                     std::string_view separator) {
  std::string result;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string_view part = parts[i];
    result += part;
    const bool last = i + 1 == parts.size();
    if (!last && !part.empty() && !part.ends_with(separator)) {
      result += separator;
    }
  }
  if (endWithSeparator) {
    result += separator;
  }
  return result;
}

std::string JoinPath(std::initializer_list<std::string_view> parts, bool endWithSeparator,
                     std::string_view separator) {
  return JoinPath(std::span<const std::string_view>(parts.begin(), parts.size()), endWithSeparator,
                  separator);
}

namespace {

std::size_t LastSeparator(std::string_view path) {
  const auto found = std::find_if(path.rbegin(), path.rend(), IsFolderSeparator);
  return found == path.rend() ? std::string_view::npos
                              : static_cast<std::size_t>(path.rend() - found) - 1;
}

}  // namespace

std::string_view FolderPart(std::string_view path) {
  const std::size_t at = LastSeparator(path);
  if (at == std::string_view::npos) {
    return {};
  }
  // A leading "/" is the root itself; dropping it would turn /x into a relative path.
  const bool keep = at == 0 || IsFolderSeparator(path[at - 1]);
  return path.substr(0, keep ? at + 1 : at);
}

std::string_view LastComponent(std::string_view path) {
  const std::size_t at = LastSeparator(path);
  return at == std::string_view::npos ? path : path.substr(at + 1);
}

}  // namespace velmora
