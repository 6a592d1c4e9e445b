#include "system/base_directory.h"

#include "base/ascii_text.h"
#include "base/command_line.h"
#include "base/paths.h"
#include "system/process_environment.h"

namespace velmora {
namespace {

std::string EnvironmentValueAnyCase(std::span<const std::string> environment,
                                    std::string_view name) {
  for (const std::string& entry : environment) {
    const std::size_t equals = entry.find('=');
    if (equals != std::string::npos &&
        EqualsIgnoringAsciiCase(std::string_view(entry).substr(0, equals), name)) {
      return entry.substr(equals + 1);
    }
  }
  return {};
}

}  // namespace

std::string BaseDirectoryFrom(std::span<const std::string> arguments,
                              std::span<const std::string> environment,
                              std::string_view executablePath, std::string_view separator) {
  std::string value = ReadCommandLineOption(arguments, "kespbasedir", "", "");
  if (!value.empty()) {
    return value;
  }
  value = EnvironmentValueAnyCase(environment, "kespbasedir");
  if (!value.empty()) {
    return value;
  }
  std::string_view folder = FolderPart(executablePath);
  if (EqualsIgnoringAsciiCase(LastComponent(folder), "scripts")) {
    folder = FolderPart(folder);
  }
  if (EqualsIgnoringAsciiCase(LastComponent(folder), "dlls")) {
    folder = FolderPart(folder);
  }
  std::string result(folder);
  if (!result.empty() && !result.ends_with('\\') && !result.ends_with('/')) {
    result += separator;
  }
  return result;
}

std::string BaseDirectory() {
  return BaseDirectoryFrom(ProcessArguments(), EnvironmentEntries(), ExecutablePath(),
                           PathSeparator);
}

}  // namespace velmora
