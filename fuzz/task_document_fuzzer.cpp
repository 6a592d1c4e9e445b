// Loads the input as a task document and reads it the way the window and the worker do, each
// task's options included. A load never crashes; a failed one leaves nothing usable and gives
// a one-line reason; what a successful one holds writes out as JSON that loads again. Options
// read without a problem are ones a child can be started with; each problem is one line that
// names its member.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "document/task_document.h"
#include "document/task_options.h"
#include "exec/child_environment.h"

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

void ReadOptions(const velmora::DocNode& root, const velmora::DocNode& task) {
  const velmora::TaskOptionsReading reading = velmora::ReadTaskOptions(root, task);
  for (const velmora::OptionProblem& problem : reading.Problems) {
    const std::string named = "\"" + std::string(problem.Member) + "\"";
    if (problem.Text.rfind(named, 0) != 0 || problem.Text.find('\n') != std::string::npos) {
      std::abort();
    }
  }
  if (!reading.Problems.empty()) {
    return;
  }
  const velmora::TaskOptions& options = reading.Options;
  if (options.TimeoutMs() < 1 || (options.TimeoutSeconds && options.TimeoutMessage().empty())) {
    std::abort();
  }
  for (const velmora::EnvironmentChange& change : options.Env) {
    if (!velmora::ValidEnvironmentName(std::string_view(change.Name)) ||
        (change.Value && change.Value->find('\0') != std::string::npos)) {
      std::abort();
    }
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
        ReadOptions(root, task);
      }
    }
  }
  velmora::TaskDocument again;
  if (!again.LoadFromBytes(doc.ToJson()) || again.IsUsable() != doc.IsUsable()) {
    std::abort();
  }
  return 0;
}
