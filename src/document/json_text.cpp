#include "document/json_text.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string_view>
#include <system_error>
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
    const Value* Container;
    SizeType Next;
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
    const Value& container = *stack.back().Container;
    const SizeType index = stack.back().Next++;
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

// Whether a number that std::from_chars found out of range is too big (rather than too small,
// which reads as zero). The text is a valid JSON number: its integer part is "0" or has no
// leading zero.
bool IsTooBig(std::string_view number) {
  std::size_t i = number.starts_with('-') ? 1 : 0;
  const std::size_t integerStart = i;
  while (i < number.size() && number[i] >= '0' && number[i] <= '9') {
    ++i;
  }
  // The power of ten just above the leading significant digit.
  std::int64_t magnitude = 0;
  if (number.substr(integerStart, i - integerStart) != "0") {
    magnitude = static_cast<std::int64_t>(i - integerStart);
  } else if (i < number.size() && number[i] == '.') {
    for (++i; i < number.size() && number[i] == '0'; ++i) {
      --magnitude;
    }
  }
  while (i < number.size() && number[i] != 'e' && number[i] != 'E') {
    ++i;
  }
  std::int64_t exponent = 0;
  bool negativeExponent = false;
  if (i < number.size()) {
    ++i;
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) {
      negativeExponent = number[i] == '-';
      ++i;
    }
    constexpr std::int64_t Cap = 1'000'000'000;  // far beyond any double; keeps the sum exact
    for (; i < number.size(); ++i) {
      exponent = std::min<std::int64_t>(exponent * 10 + (number[i] - '0'), Cap);
    }
  }
  return magnitude + (negativeExponent ? -exponent : exponent) > 0;
}

// Hands every event on to the document. Numbers arrive as their text and are converted here
// with std::from_chars (correctly rounded); RapidJSON's own conversion lets some overflowing
// numbers through as infinity, which JSON cannot hold.
class NumberConverter {
 public:
  explicit NumberConverter(rapidjson::Document& json) : json_(json) {}
  bool Null() { return json_.Null(); }
  bool Bool(bool b) { return json_.Bool(b); }
  bool Int(int i) { return json_.Int(i); }
  bool Uint(unsigned u) { return json_.Uint(u); }
  bool Int64(std::int64_t i) { return json_.Int64(i); }
  bool Uint64(std::uint64_t u) { return json_.Uint64(u); }
  bool Double(double d) { return json_.Double(d); }
  bool RawNumber(const char* text, SizeType length, bool /*copy*/) {
    const char* const end = text + length;
    if (std::find_if(text, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; }) == end) {
      if (*text == '-') {
        std::int64_t value = 0;
        if (std::from_chars(text, end, value).ec == std::errc()) {
          return json_.Int64(value);
        }
      } else {
        std::uint64_t value = 0;
        if (std::from_chars(text, end, value).ec == std::errc()) {
          return json_.Uint64(value);
        }
      }
    }
    // Fractions, exponents and integers beyond 64 bits are doubles, as RapidJSON makes them.
    double value = 0;
    const auto result = std::from_chars(text, end, value);
    if (result.ec == std::errc::result_out_of_range) {
      if (IsTooBig(std::string_view(text, length))) {
        tooBig_ = true;
        return false;
      }
      value = *text == '-' ? -0.0 : 0.0;
    } else if (result.ec != std::errc() || result.ptr != end) {
      return false;  // the reader has already checked the syntax
    }
    return json_.Double(value);
  }
  bool String(const char* text, SizeType length, bool copy) {
    return json_.String(text, length, copy);
  }
  bool StartObject() { return json_.StartObject(); }
  bool Key(const char* text, SizeType length, bool copy) { return json_.Key(text, length, copy); }
  bool EndObject(SizeType count) { return json_.EndObject(count); }
  bool StartArray() { return json_.StartArray(); }
  bool EndArray(SizeType count) { return json_.EndArray(count); }
  bool TooBig() const { return tooBig_; }

 private:
  rapidjson::Document& json_;
  bool tooBig_ = false;
};

}  // namespace

rapidjson::ParseResult ParseInPlace(rapidjson::Document& json, char* text) {
  constexpr unsigned Flags = rapidjson::kParseInsituFlag | rapidjson::kParseIterativeFlag |
                             rapidjson::kParseStopWhenDoneFlag |
                             rapidjson::kParseNumbersAsStringsFlag;
  rapidjson::ParseResult result;
  // Populate moves the finished root out of the document's value stack, as Parse does.
  auto generate = [&](rapidjson::Document& target) {
    NumberConverter handler(target);
    rapidjson::InsituStringStream stream(text);
    rapidjson::Reader reader;
    result = reader.Parse<Flags>(stream, handler);
    if (handler.TooBig()) {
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
