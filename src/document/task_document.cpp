#include "document/task_document.h"

#include <rapidjson/error/en.h>

#include <charconv>
#include <iterator>

#include "base/ascii_text.h"
#include "base/command_line_check.h"
#include "base/utf16_decode.h"
#include "document/demo_command.h"
#include "document/json_text.h"
#include "files/read_whole_file.h"

namespace velmora {

namespace {

using rapidjson::SizeType;
using rapidjson::Value;

std::string_view View(const Value& text) {
  return {text.GetString(), static_cast<std::size_t>(text.GetStringLength())};
}

// RapidJSON keeps duplicate names in document order, so the first match is the first one.
template <typename V>
V* FindMemberIgnoringCase(V* object, std::string_view name) {
  if (object == nullptr || !object->IsObject()) {
    return nullptr;
  }
  // Counted rather than compared: RapidJSON's mutable member iterators are ambiguous under
  // C++20's reversed comparison operators.
  auto member = object->MemberBegin();
  for (SizeType i = 0; i < object->MemberCount(); ++i, ++member) {
    if (EqualsIgnoringAsciiCase(View(member->name), name)) {
      return &member->value;
    }
  }
  return nullptr;
}

std::string NumberText(const Value& value) {
  if (value.IsInt64()) {
    return std::to_string(value.GetInt64());
  }
  if (value.IsUint64()) {
    return std::to_string(value.GetUint64());
  }
  // The shortest text that reads back as the same double.
  char digits[32];
  const auto result = std::to_chars(digits, digits + sizeof digits, value.GetDouble());
  return {digits, result.ptr};
}

std::string TextOf(const Value& value) {
  switch (value.GetType()) {
    case rapidjson::kNullType:
      return {};
    case rapidjson::kFalseType:
      return "false";
    case rapidjson::kTrueType:
      return "true";
    case rapidjson::kStringType:
      return std::string(View(value));
    case rapidjson::kNumberType:
      return NumberText(value);
    case rapidjson::kObjectType:
    case rapidjson::kArrayType:
      break;
  }
  return CompactJson(value);
}

bool BooleanOf(const Value& value) {
  if (value.IsBool()) {
    return value.GetBool();
  }
  if (value.IsNumber()) {
    return (value.IsInt64() && value.GetInt64() == 1);
  }
  if (value.IsString()) {
    const std::string_view text = View(value);
    return !(text.empty() || text == "0" || text.starts_with("fals"));
  }
  return false;
}

[[noreturn]] void ThrowNotFound(std::string_view name) {
  throw EDocVariant("[" + std::string(name) + "] property not found");
}

bool Fail(std::string* reason, std::string text) {
  if (reason != nullptr) {
    *reason = std::move(text);
  }
  return false;
}

}  // namespace

// --- DocNode ---

bool DocNode::IsObject() const {
  return value_ != nullptr && value_->IsObject();
}

bool DocNode::IsArray() const {
  return value_ != nullptr && value_->IsArray();
}

std::size_t DocNode::Count() const {
  if (IsObject()) {
    return value_->MemberCount();
  }
  if (IsArray()) {
    return value_->Size();
  }
  return 0;
}

DocNode DocNode::Item(std::size_t index) const {
  if (!IsArray() || index >= value_->Size()) {
    return DocNode(nullptr, mode_);
  }
  return DocNode(&(*value_)[static_cast<SizeType>(index)], mode_);
}

std::string DocNode::ReadText(std::string_view name) const {
  const Value* member = FindMemberIgnoringCase(value_, name);
  if (member == nullptr) {
    if (mode_ == DocReadMode::Strict) {
      ThrowNotFound(name);
    }
    return {};
  }
  return TextOf(*member);
}

bool DocNode::ReadBoolean(std::string_view name) const {
  const Value* member = FindMemberIgnoringCase(value_, name);
  if (member == nullptr) {
    if (mode_ == DocReadMode::Strict) {
      ThrowNotFound(name);
    }
    return false;
  }
  return BooleanOf(*member);
}

DocNode DocNode::ArrayMember(std::string_view name) const {
  const Value* member = FindMemberIgnoringCase(value_, name);
  return DocNode(member != nullptr && member->IsArray() ? member : nullptr, mode_);
}

DocKind DocNode::Kind() const {
  if (value_ == nullptr) {
    return DocKind::Absent;
  }
  switch (value_->GetType()) {
    case rapidjson::kNullType:
      return DocKind::Null;
    case rapidjson::kFalseType:
    case rapidjson::kTrueType:
      return DocKind::Boolean;
    case rapidjson::kNumberType:
      return DocKind::Number;
    case rapidjson::kStringType:
      return DocKind::Text;
    case rapidjson::kObjectType:
      return DocKind::Object;
    case rapidjson::kArrayType:
      break;
  }
  return DocKind::Array;
}

std::string DocNode::Text() const {
  return value_ == nullptr ? std::string() : TextOf(*value_);
}

DocNode DocNode::Member(std::string_view name) const {
  return DocNode(FindMemberIgnoringCase(value_, name), mode_);
}

std::optional<std::string> DocNode::FindText(std::string_view name) const {
  const DocNode member = Member(name);
  if (member.Kind() == DocKind::Absent) {
    return std::nullopt;
  }
  return member.Text();
}

std::optional<double> DocNode::Number() const {
  if (value_ == nullptr || !value_->IsNumber()) {
    return std::nullopt;
  }
  return value_->GetDouble();
}

std::optional<bool> DocNode::Boolean() const {
  if (value_ == nullptr || !value_->IsBool()) {
    return std::nullopt;
  }
  return value_->GetBool();
}

std::string_view DocNode::MemberName(std::size_t index) const {
  if (!IsObject() || index >= value_->MemberCount()) {
    return {};
  }
  return View((value_->MemberBegin() + static_cast<std::ptrdiff_t>(index))->name);
}

DocNode DocNode::MemberAt(std::size_t index) const {
  if (!IsObject() || index >= value_->MemberCount()) {
    return DocNode(nullptr, mode_);
  }
  return DocNode(&(value_->MemberBegin() + static_cast<std::ptrdiff_t>(index))->value, mode_);
}

// --- TaskDocument ---

TaskDocument::TaskDocument() : json_(std::make_unique<rapidjson::Document>()) {}
TaskDocument::~TaskDocument() = default;
TaskDocument::TaskDocument(TaskDocument&&) noexcept = default;
TaskDocument& TaskDocument::operator=(TaskDocument&&) noexcept = default;

void TaskDocument::Clear() {
  // A fresh document also gives back the pool of the previous one.
  json_ = std::make_unique<rapidjson::Document>();
  text_.reset();
  loadedNull_ = false;
}

bool TaskDocument::LoadFromFile(const std::string& fileName, std::string* reason,
                                std::size_t sizeLimit) {
  mode_ = DocReadMode::Strict;
  Clear();
  if (fileName.empty()) {
    return Fail(reason, "Cannot read the task document: no file name given");
  }
  std::string bytes;
  const FileReadResult read = fileName == StandardInputName
                                  ? ReadStandardInput(bytes, sizeLimit)
                                  : ReadWholeFile(fileName, bytes, sizeLimit);
  if (read.Error != 0) {
    return Fail(reason,
                "Cannot read the task document \"" + fileName + "\": " + ReadErrorText(read.Error));
  }
  const std::string subject = "The task document \"" + fileName + "\"";
  if (read.TooLarge) {
    return Fail(reason, subject + " is larger than " + SizeText(sizeLimit));
  }
  return LoadText(std::move(bytes), subject, reason);
}

bool TaskDocument::LoadFromBytes(std::string_view bytes, std::string* reason) {
  mode_ = DocReadMode::Strict;
  Clear();
  return LoadText(std::string(bytes), "The task document", reason);
}

bool TaskDocument::LoadText(std::string bytes, const std::string& subject, std::string* reason) {
  constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";
  constexpr std::string_view Utf16LeMark = "\xFF\xFE";
  std::size_t start = 0;
  bool wasUtf16 = false;
  if (bytes.starts_with(Utf8Mark)) {
    start = Utf8Mark.size();
  } else if (bytes.starts_with(Utf16LeMark)) {
    std::string converted;
    std::size_t errorOffset = 0;
    if (!DecodeUtf16Le(std::string_view(bytes).substr(Utf16LeMark.size()), converted,
                       errorOffset)) {
      return Fail(reason, subject + " is malformed UTF-16 at byte offset " +
                              std::to_string(errorOffset + Utf16LeMark.size()));
    }
    bytes = std::move(converted);
    wasUtf16 = true;
  }

  while (start < bytes.size() && static_cast<unsigned char>(bytes[start]) <= 0x20U) {
    ++start;
  }
  if (start == bytes.size()) {
    return Fail(reason, subject + " is empty");
  }
  if (EqualsIgnoringAsciiCase(std::string_view(bytes).substr(start, 4), "null")) {
    json_->SetObject();
    loadedNull_ = true;
    return true;
  }
  if (bytes[start] != '{' && bytes[start] != '[') {
    return Fail(reason, subject + " is not a JSON object or array");
  }

  // Parsed in place: the strings stay in this buffer instead of being copied into the pool.
  text_ = std::make_unique<std::string>(std::move(bytes));
  const rapidjson::ParseResult parsed = ParseInPlace(*json_, text_->data() + start);
  if (parsed.IsError()) {
    const std::size_t offset = parsed.Offset() + start;
    std::string message = subject + " is malformed: " + rapidjson::GetParseError_En(parsed.Code()) +
                          " (byte offset " + std::to_string(offset) +
                          (wasUtf16 ? " of its UTF-8 form" : "") + ")";
    Clear();
    return Fail(reason, std::move(message));
  }
  return true;
}

void TaskDocument::BuildDemo() {
  mode_ = DocReadMode::Lenient;
  Clear();
  SetText(TitleMember, "Mon titre de fenêtre");
  SetText(DescriptionMember, "Bla bla de ce que ça fait");
  SetBoolean(CanCloseMember, false);
  constexpr std::string_view Descriptions[] = {
      "Description de la tâche en cours",
      "Description de la seconde tâche en cours",
      "Description de la troisième tâche en cours",
      "Description de la quatrième tâche en cours",
  };
  for (const std::string_view description : Descriptions) {
    const std::pair<std::string_view, std::string_view> pairs[] = {
        {"description", description},
        {"command", DemoCommandLine()},
    };
    AppendObject("tasks", pairs);
  }
}

bool TaskDocument::IsUsable() const {
  const DocNode root = Root();
  return root.IsTask() && root.Count() > 0;
}

std::string TaskDocument::UnusableReason() const {
  if (IsUsable()) {
    return {};
  }
  if (loadedNull_) {
    return "is null";
  }
  const DocNode root = Root();
  if (root.IsObject()) {
    return "is an empty object";
  }
  return root.IsArray() ? "is an empty array" : "holds nothing";
}

DocReadMode TaskDocument::Mode() const {
  return mode_;
}

DocNode TaskDocument::Root() const {
  return DocNode(json_.get(), mode_);
}

namespace {

// The document becomes an object with its first member; an array has no named members.
Value& RootObject(rapidjson::Document& json) {
  if (json.IsNull()) {
    json.SetObject();
  }
  if (!json.IsObject()) {
    throw Exception("The task document is not an object: a member cannot be set");
  }
  return json;
}

Value& MemberSlot(rapidjson::Document& json, std::string_view name) {
  Value& object = RootObject(json);
  if (Value* found = FindMemberIgnoringCase(&object, name)) {
    return *found;
  }
  auto& allocator = json.GetAllocator();
  object.AddMember(Value(name.data(), static_cast<SizeType>(name.size()), allocator), Value(),
                   allocator);
  return (object.MemberEnd() - 1)->value;
}

}  // namespace

void TaskDocument::SetText(std::string_view name, std::string_view value) {
  if (!json_) {
    json_ = std::make_unique<rapidjson::Document>();
  }
  MemberSlot(*json_, name)
      .SetString(value.data(), static_cast<SizeType>(value.size()), json_->GetAllocator());
}

void TaskDocument::SetBoolean(std::string_view name, bool value) {
  if (!json_) {
    json_ = std::make_unique<rapidjson::Document>();
  }
  MemberSlot(*json_, name).SetBool(value);
}

void TaskDocument::AppendObject(
    std::string_view arrayName,
    std::span<const std::pair<std::string_view, std::string_view>> pairs) {
  if (!json_) {
    json_ = std::make_unique<rapidjson::Document>();
  }
  auto& allocator = json_->GetAllocator();
  Value& array = MemberSlot(*json_, arrayName);
  if (!array.IsArray()) {
    array.SetArray();
  }
  Value object(rapidjson::kObjectType);
  for (const auto& [name, text] : pairs) {
    object.AddMember(Value(name.data(), static_cast<SizeType>(name.size()), allocator),
                     Value(text.data(), static_cast<SizeType>(text.size()), allocator), allocator);
  }
  array.PushBack(object, allocator);
}

std::string TaskDocument::ToJson() const {
  if (!json_) {
    return "null";
  }
  return CompactJson(*json_);
}

bool DemoMode(std::span<const std::string> arguments) {
  return arguments.size() > 1 && arguments[1] == DemoCommand;
}

}  // namespace velmora
