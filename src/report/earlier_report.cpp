#include "report/earlier_report.h"

#include <rapidjson/document.h>

#include <string_view>
#include <utility>

#include "base/command_line.h"
#include "base/errors.h"
#include "document/json_text.h"
#include "files/read_whole_file.h"

namespace velmora {
namespace {

// The members every report has (docs/run-report.schema.json); a JSON object without them was
// not written by this program.
constexpr const char* ReportMembers[] = {"version", "demo",        "started", "ended",
                                         "outcome", "duration_ms", "tasks"};

bool TextOrNull(const rapidjson::Value& task, const char* name) {
  const auto member = task.FindMember(name);
  return member != task.MemberEnd() && (member->value.IsString() || member->value.IsNull());
}

std::optional<std::string> OptionalText(const rapidjson::Value& value) {
  if (value.IsNull()) {
    return std::nullopt;
  }
  return std::string(value.GetString(), value.GetStringLength());
}

// The task's entry when it is a report's task that ran to its end; nothing for one that was
// interrupted or not run; raises NotAReport for anything else.
struct NotAReport {};

std::optional<EarlierTask> TaskOf(const rapidjson::Value& task) {
  if (!task.IsObject() || !TextOrNull(task, "description") || !TextOrNull(task, "command")) {
    throw NotAReport{};
  }
  const auto status = task.FindMember("status");
  const auto duration = task.FindMember("duration_ms");
  if (status == task.MemberEnd() || !status->value.IsString() || duration == task.MemberEnd()) {
    throw NotAReport{};
  }
  const std::string_view statusText(status->value.GetString(), status->value.GetStringLength());
  if (statusText != "succeeded" && statusText != "failed") {
    return std::nullopt;
  }
  if (!duration->value.IsInt64() || duration->value.GetInt64() < 0) {
    throw NotAReport{};
  }
  return EarlierTask{.Description = OptionalText(task["description"]),
                     .Command = OptionalText(task["command"]),
                     .Duration = std::chrono::milliseconds(duration->value.GetInt64())};
}

}  // namespace

std::optional<std::string> EstimateFromOption(std::span<const std::string> arguments) {
  std::string value = ReadCommandLineOption(arguments, "estimate-from", "", "");
  if (value.empty()) {
    return std::nullopt;
  }
  return value;
}

std::vector<EarlierTask> ReadEarlierReport(const std::string& fileName) {
  const std::string subject = "the report \"" + fileName + "\"";
  std::string text;
  const FileReadResult read = ReadWholeFile(fileName, text, EarlierReportLimit);
  if (read.Error != 0) {
    throw Exception("cannot read " + subject + ": " + ReadErrorText(read.Error));
  }
  if (read.TooLarge) {
    throw Exception(subject + " is larger than " + SizeText(EarlierReportLimit));
  }
  const std::string notAReport = subject + " is not a velmora run report";
  rapidjson::Document json;
  if (ParseInPlace(json, text.data()).IsError() || !json.IsObject()) {
    throw Exception(notAReport);
  }
  for (const char* member : ReportMembers) {
    if (!json.HasMember(member)) {
      throw Exception(notAReport);
    }
  }
  const rapidjson::Value& tasks = json["tasks"];
  if (!tasks.IsArray()) {
    throw Exception(notAReport);
  }
  std::vector<EarlierTask> ended;
  try {
    for (const rapidjson::Value& task : tasks.GetArray()) {
      if (std::optional<EarlierTask> entry = TaskOf(task)) {
        ended.push_back(std::move(*entry));
      }
    }
  } catch (const NotAReport&) {
    throw Exception(notAReport);
  }
  return ended;
}

}  // namespace velmora
