// Loads the input as a task document and reads it the way the window and the worker do. A
// load never crashes; a failed one leaves nothing usable and gives a one-line reason; what a
// successful one holds writes out as JSON that loads again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "document/task_document.h"

namespace {

void ReadStrictly(const velmora::DocNode& node, std::string_view name, bool asBoolean) {
  try {
    if (asBoolean) {
      static_cast<void>(node.ReadBoolean(name));
    } else {
      static_cast<void>(node.ReadText(name));
    }
  } catch (const velmora::EDocVariant&) {
    // Absent members raise by design in a loaded document.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  velmora::TaskDocument doc;
  std::string reason;
  if (!doc.LoadFromBytes(bytes, &reason)) {
    if (doc.IsUsable() || doc.Root().Count() != 0 || reason.empty() ||
        reason.find('\n') != std::string::npos) {
      std::abort();
    }
    return 0;
  }
  if (doc.Mode() != velmora::DocReadMode::Strict || !doc.Root().IsTask()) {
    std::abort();
  }
  if (doc.IsUsable()) {
    const velmora::DocNode root = doc.Root();
    ReadStrictly(root, "title", false);
    ReadStrictly(root, "description", false);
    ReadStrictly(root, "canclose", true);
    const velmora::DocNode tasks = doc.ArrayMember("tasks");
    for (std::size_t i = 0; i < tasks.Count(); ++i) {
      const velmora::DocNode task = tasks.Item(i);
      if (task.IsTask()) {
        ReadStrictly(task, "description", false);
        ReadStrictly(task, "command", false);
      }
    }
  }
  velmora::TaskDocument again;
  if (!again.LoadFromBytes(doc.ToJson()) || again.IsUsable() != doc.IsUsable()) {
    std::abort();
  }
  return 0;
}
