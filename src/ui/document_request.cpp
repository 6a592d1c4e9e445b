#include "ui/document_request.h"

#include "base/command_line.h"
#include "base/known_options.h"
#include "document/task_document.h"

namespace velmora {

bool AsksForDocument(std::span<const std::string> arguments) {
  // No argument holds a zero byte: this default stands for "not given".
  static constexpr std::string_view NotGiven("\0", 1);
  return !DemoMode(arguments) &&
         ReadCommandLineOption(arguments, DocumentOptionName, "j", NotGiven).empty();
}

std::vector<std::string> WithChosenDocument(std::span<const std::string> arguments,
                                            std::string_view file) {
  std::vector<std::string> chosen(arguments.begin(), arguments.end());
  chosen.insert(chosen.begin() + (chosen.empty() ? 0 : 1), "--json=" + std::string(file));
  return chosen;
}

}  // namespace velmora
