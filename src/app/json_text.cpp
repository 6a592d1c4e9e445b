#include "app/json_text.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <cstdint>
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

namespace {

// Hands every event on to the document, except a number that overflowed to infinity.
class FiniteNumbers {
 public:
  explicit FiniteNumbers(rapidjson::Document& json) : json_(json) {}
  bool Null() { return json_.Null(); }
  bool Bool(bool b) { return json_.Bool(b); }
  bool Int(int i) { return json_.Int(i); }
  bool Uint(unsigned u) { return json_.Uint(u); }
  bool Int64(std::int64_t i) { return json_.Int64(i); }
  bool Uint64(std::uint64_t u) { return json_.Uint64(u); }
  bool Double(double d) {
    if (!std::isfinite(d)) {
      overflowed_ = true;
      return false;
    }
    return json_.Double(d);
  }
  bool RawNumber(const char* text, SizeType length, bool copy) {
    return json_.RawNumber(text, length, copy);
  }
  bool String(const char* text, SizeType length, bool copy) {
    return json_.String(text, length, copy);
  }
  bool StartObject() { return json_.StartObject(); }
  bool Key(const char* text, SizeType length, bool copy) { return json_.Key(text, length, copy); }
  bool EndObject(SizeType count) { return json_.EndObject(count); }
  bool StartArray() { return json_.StartArray(); }
  bool EndArray(SizeType count) { return json_.EndArray(count); }
  bool Overflowed() const { return overflowed_; }

 private:
  rapidjson::Document& json_;
  bool overflowed_ = false;
};

}  // namespace

rapidjson::ParseResult ParseInPlace(rapidjson::Document& json, char* text) {
  // Full precision: a number's text read gives back the digits the file holds.
  constexpr unsigned Flags = rapidjson::kParseInsituFlag | rapidjson::kParseIterativeFlag |
                             rapidjson::kParseStopWhenDoneFlag | rapidjson::kParseFullPrecisionFlag;
  rapidjson::ParseResult result;
  // Populate moves the finished root out of the document's value stack, as Parse does.
  auto generate = [&](rapidjson::Document& target) {
    FiniteNumbers handler(target);
    rapidjson::InsituStringStream stream(text);
    rapidjson::Reader reader;
    result = reader.Parse<Flags>(stream, handler);
    if (handler.Overflowed()) {
      result.Set(rapidjson::kParseErrorNumberTooBig, result.Offset());
    }
    return !result.IsError();
  };
  json.Populate(generate);
  return result;
}

std::string CompactJson(const Value& value) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  WriteValue(value, writer);
  return {buffer.GetString(), buffer.GetSize()};
}

}  // namespace velmora
