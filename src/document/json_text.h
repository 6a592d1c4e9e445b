// The calls into RapidJSON's parser and writer, kept apart from the rest of the document.
//
// RapidJSON 1.1's internal stack adds an offset to its null start pointer on the first push
// (later upstream code compares sizes instead). That is harmless in practice but undefined, so
// this one file is built without UBSan's pointer-overflow check; everything else keeps it.
#pragma once

#include <rapidjson/document.h>

#include <string>

namespace velmora {

// Parses the null-terminated `text` in place into `json`: iteratively, so that nesting depth
// costs heap rather than call stack, and stopping after the first complete value. The
// document's strings point into `text` afterwards. Numbers are converted correctly rounded;
// one beyond the range of a double is refused as too big, one below it reads as zero.
rapidjson::ParseResult ParseInPlace(rapidjson::Document& json, char* text);

// `value` as compact JSON text, walked with an explicit stack for the same reason.
std::string CompactJson(const rapidjson::Value& value);

}  // namespace velmora
