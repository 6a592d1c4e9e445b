#include "document/document_source.h"

#include "base/command_line.h"
#include "base/command_line_check.h"
#include "base/known_options.h"

namespace velmora {

DocumentSource DocumentSourceOf(std::span<const std::string> arguments) {
  DocumentSource source;
  source.Demo = DemoMode(arguments);
  if (source.Demo) {
    return source;
  }
  if (std::optional<std::string> option =
          FindCommandLineOption(arguments, DocumentOptionName, "j")) {
    source.FileName = std::move(*option);
  } else {
    const std::vector<std::string> operands = ReadCommandLine(arguments).Operands;
    source.FileName = operands.empty() ? std::string() : operands.front();
  }
  return source;
}

bool ObtainDocument(const DocumentSource& source, TaskDocument& doc, std::string& failure) {
  if (source.Demo) {
    doc.BuildDemo();
    return true;
  }
  doc.Clear();
  if (doc.LoadFromFile(source.FileName, &failure)) {
    return true;
  }
  if (source.FileName.empty()) {
    // The loader's own line would not tell a user who gave no document how to give one.
    failure = "no task document; start with 'velmora demo' or 'velmora --json=FILE'";
  }
  return false;
}

std::string DocumentSubject(std::string_view fileName) {
  return "The task document \"" + std::string(fileName) + "\"";
}

std::string UnusableDocumentLine(std::string_view fileName, const TaskDocument& doc) {
  const std::string reason = doc.UnusableReason();
  return reason.empty() ? std::string() : DocumentSubject(fileName) + " " + reason;
}

std::string NoTasksArrayLine(std::string_view fileName) {
  return DocumentSubject(fileName) + " has no \"tasks\" array";
}

}  // namespace velmora
