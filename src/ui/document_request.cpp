#include "ui/document_request.h"

#include "base/command_line.h"
#include "base/known_options.h"
#include "document/task_document.h"

namespace velmora {

bool AsksForDocument(std::span<const std::string> arguments) {
  const std::optional<std::string> option =
      FindCommandLineOption(arguments, DocumentOptionName, "j");
  return !DemoMode(arguments) && option && option->empty();
}

std::vector<std::string> WithChosenDocument(std::span<const std::string> arguments,
                                            std::string_view file) {
  std::vector<std::string> chosen(arguments.begin(), arguments.end());
  chosen.insert(chosen.begin() + (chosen.empty() ? 0 : 1), "--json=" + std::string(file));
  return chosen;
}

}  // namespace velmora
