#include "app/json_text.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <vector>

namespace velmora {

namespace {

using rapidjson::SizeType;
using rapidjson::Value;

template <typename Writer>
void WriteScalar(const Value& value, Writer& writer) {
  switch (value.GetType()) {
    case rapidjson::kNullType:
      writer.Null();
      break;
    case rapidjson::kFalseType:
      writer.Bool(false);
      break;
    case rapidjson::kTrueType:
      writer.Bool(true);
      break;
    case rapidjson::kStringType:
      writer.String(value.GetString(), value.GetStringLength());
      break;
    case rapidjson::kNumberType:
      if (value.IsInt64()) {
        writer.Int64(value.GetInt64());
      } else if (value.IsUint64()) {
        writer.Uint64(value.GetUint64());
      } else {
        writer.Double(value.GetDouble());
      }
      break;
    case rapidjson::kObjectType:
    case rapidjson::kArrayType:
      break;
  }
}

// Value::Accept recurses once per nesting level; this walk keeps its own stack instead.
template <typename Writer>
void WriteValue(const Value& root, Writer& writer) {
  struct Frame {
    const Value* container;
    SizeType next;
  };
  std::vector<Frame> stack;
  auto open = [&](const Value& value) {
    if (value.IsObject()) {
      writer.StartObject();
      stack.push_back({&value, 0});
    } else if (value.IsArray()) {
      writer.StartArray();
      stack.push_back({&value, 0});
    } else {
      WriteScalar(value, writer);
    }
  };
  open(root);
  while (!stack.empty()) {
    const Value& container = *stack.back().container;
    const SizeType index = stack.back().next++;
    if (container.IsObject()) {
      if (index == container.MemberCount()) {
        writer.EndObject(index);
        stack.pop_back();
        continue;
      }
      const auto& member = *(container.MemberBegin() + index);
      writer.Key(member.name.GetString(), member.name.GetStringLength());
      open(member.value);
    } else {
      if (index == container.Size()) {
        writer.EndArray(index);
        stack.pop_back();
        continue;
      }
      open(container[index]);
    }
  }
}

}  // namespace

void ParseInPlace(rapidjson::Document& json, char* text) {
  constexpr unsigned Flags = rapidjson::kParseInsituFlag | rapidjson::kParseIterativeFlag |
                             rapidjson::kParseStopWhenDoneFlag;
  json.ParseInsitu<Flags>(text);
}

std::string CompactJson(const Value& value) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  WriteValue(value, writer);
  return {buffer.GetString(), buffer.GetSize()};
}

}  // namespace velmora
