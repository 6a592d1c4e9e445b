// Where a start's task document comes from, the built-in one in demonstration mode or else
// the file of the "json" option or of the lone operand ("-": standard input), and the lines that
// say why it gives nothing to run. The window's controller and the document check share them, so
// that both say the same.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "document/task_document.h"

namespace velmora {

struct DocumentSource {
  bool Demo = false;
  // The "json" option's value, else the lone operand (not read in demonstration mode).
  std::string FileName;
};

DocumentSource DocumentSourceOf(std::span<const std::string> arguments);

// Builds the built-in document or loads the file into `doc`. False when the load fails, with
// the line that says why in `failure`.
bool ObtainDocument(const DocumentSource& source, TaskDocument& doc, std::string& failure);

// "The task document "NAME"", as the loader's own lines begin.
std::string DocumentSubject(std::string_view fileName);
// Why a document loaded from `fileName` is not usable ("... is an empty object"); empty when
// it is usable.
std::string UnusableDocumentLine(std::string_view fileName, const TaskDocument& doc);
std::string NoTasksArrayLine(std::string_view fileName);

}  // namespace velmora
