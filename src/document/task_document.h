// The task document: one JSON value (object, array, or not yet either) that gives the
// window its caption, description, may-close flag and the ordered task list.
//
// It is held in a RapidJSON document behind this small interface, which names RapidJSON's
// types only as declared (rapidjson/fwd.h), so that its users compile without the parser. A
// document carries a reading mode, lenient (the built-in one: an absent member reads as null)
// or strict (a loaded one: reading an absent member as text or Boolean raises EDocVariant).
// Member names are matched ignoring ASCII letter case, the first occurrence winning, and only
// in objects.
// Nothing changes a document once the window has been created; DocNode values refer into it
// and stay valid as long as the document lives and is not changed.
//
// Loading parses iteratively and every walk over nested values (ToJson, the text read of an
// object or array) keeps its own stack, so deeply nested input cannot overflow the call
// stack. RapidJSON has no by-reference values: every item is already the value itself.
#pragma once

#include <rapidjson/fwd.h>

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "base/errors.h"

namespace velmora {

// Raised by a strict read of an absent member: "[name] property not found".
class EDocVariant : public Exception {
 public:
  using Exception::Exception;
};

enum class DocReadMode { Lenient, Strict };

// What a member holds, for a caller that must tell an absent member from one of another kind.
enum class DocKind { Absent, Null, Boolean, Number, Text, Object, Array };

// A read-only reference to one value inside a TaskDocument (a task entry, the tasks array).
// A default-constructed node refers to nothing and reads like an absent value.
class DocNode {
 public:
  DocNode() = default;

  bool IsObject() const;
  bool IsArray() const;
  // A task is an object or an array; every other item of "tasks" is passed over.
  bool IsTask() const { return IsObject() || IsArray(); }

  // Members of an object, items of an array, 0 for anything else.
  std::size_t Count() const;
  // Item `index` of an array (index < Count()); an empty node otherwise.
  DocNode Item(std::size_t index) const;

  // Text read of a member: a string gives its text, null (and an absent member when
  // lenient) the empty text, a number its decimal digits. Strict and absent: EDocVariant.
  std::string ReadText(std::string_view name) const;
  // Boolean read of a member: true/false themselves; the integer 1 true, any other number
  // false; a text false when empty, "0" or beginning with "fals", else true; anything else
  // false. Strict and absent: EDocVariant.
  bool ReadBoolean(std::string_view name) const;
  // The member as an array when it is one; otherwise an empty array. Never raises.
  DocNode ArrayMember(std::string_view name) const;

  // What this node refers to; Absent when it refers to nothing.
  DocKind Kind() const;
  // The value itself read as text, as ReadText reads a member; the empty text for nothing.
  std::string Text() const;
  // A member, found as the reads find it; a node that refers to nothing when it is absent
  // (always in an array). Never raises, in either mode.
  DocNode Member(std::string_view name) const;
  // The text read of a member, or nothing when it is absent. Never raises.
  std::optional<std::string> FindText(std::string_view name) const;
  // The value as a number, when it is one (nothing otherwise).
  std::optional<double> Number() const;
  // The value as a Boolean, when it is true or false itself (nothing otherwise).
  std::optional<bool> Boolean() const;
  // The name of member `index` of an object (index < Count()), the empty text otherwise;
  // MemberAt gives its value. Names are as written, in document order.
  std::string_view MemberName(std::size_t index) const;
  DocNode MemberAt(std::size_t index) const;

 private:
  friend class TaskDocument;
  DocNode(const rapidjson::Value* value, DocReadMode mode) : value_(value), mode_(mode) {}
  const rapidjson::Value* value_ = nullptr;  // inside the owning document
  DocReadMode mode_ = DocReadMode::Lenient;
};

class TaskDocument {
 public:
  // An empty lenient document of no kind yet, without members.
  TaskDocument();
  ~TaskDocument();
  TaskDocument(TaskDocument&&) noexcept;
  TaskDocument& operator=(TaskDocument&&) noexcept;
  TaskDocument(const TaskDocument&) = delete;
  TaskDocument& operator=(const TaskDocument&) = delete;

  // Empties the value; it keeps its reading mode.
  void Clear();

  // The largest document file that is read; a longer one is refused before it fills memory.
  static constexpr std::size_t MaxFileSize = std::size_t{1} << 30U;

  // Loads `fileName` in strict mode; the name "-" reads standard input. On failure the document has
  // no members, false comes back and `reason` (when given) holds a one-line explanation naming the
  // file: missing or unreadable (with the system's text), larger than `sizeLimit` bytes, empty, not
  // a JSON object or array, malformed UTF-16, or the parser's error with its byte offset. The empty
  // name fails too.
  bool LoadFromFile(const std::string& fileName, std::string* reason = nullptr,
                    std::size_t sizeLimit = MaxFileSize);
  // The same from bytes already in memory (the loader's parsing step; used by the fuzzer).
  bool LoadFromBytes(std::string_view bytes, std::string* reason = nullptr);

  // Builds the built-in demonstration document into this (lenient) document.
  void BuildDemo();

  // An object or array with at least one member or item.
  bool IsUsable() const;
  // Why the document is not usable, to follow its name in a message: "is null", "is an
  // empty object", "is an empty array" or "holds nothing"; empty when it is usable.
  std::string UnusableReason() const;
  DocReadMode Mode() const;

  // The top-level value.
  DocNode Root() const;
  // Shorthands on Root().
  std::string ReadText(std::string_view name) const { return Root().ReadText(name); }
  bool ReadBoolean(std::string_view name) const { return Root().ReadBoolean(name); }
  DocNode ArrayMember(std::string_view name) const { return Root().ArrayMember(name); }

  // Setters used to build a document member by member (the demonstration document).
  void SetText(std::string_view name, std::string_view value);
  void SetBoolean(std::string_view name, bool value);
  // Appends an object made of the given name/value text pairs, in order, to the array
  // member `arrayName`, which is created (replacing a non-array) when needed.
  void AppendObject(std::string_view arrayName,
                    std::span<const std::pair<std::string_view, std::string_view>> pairs);

  // The document as compact JSON text (tests and the placeholder start-up print it).
  std::string ToJson() const;

 private:
  bool LoadText(std::string bytes, const std::string& subject, std::string* reason);

  // Held through a pointer so that DocNode references survive a move of the document.
  std::unique_ptr<rapidjson::Document> json_;
  DocReadMode mode_ = DocReadMode::Lenient;
  // The loaded text, parsed in place: the document's strings point into it. Held through a
  // pointer for the same reason (a short std::string keeps its characters inside itself).
  std::unique_ptr<std::string> text_;
  // The loaded text was null, which is held as an empty object.
  bool loadedNull_ = false;
};

// The members the window reads from the document when it shows, strictly in a loaded one, in
// the order it reads them: a loaded document without one of them stops there.
inline constexpr std::string_view TitleMember = "title";
inline constexpr std::string_view DescriptionMember = "description";
inline constexpr std::string_view CanCloseMember = "canclose";
inline constexpr std::array<std::string_view, 3> RequiredMembers{TitleMember, DescriptionMember,
                                                                 CanCloseMember};

// The document's name that stands for standard input ("--json=-").
inline constexpr std::string_view StandardInputName = "-";

// The first command-line argument is exactly "demo" (argument 0 is the program's path).
bool DemoMode(std::span<const std::string> arguments);

}  // namespace velmora
