// The start of a UTF-8 text as a QString, decoding no more of the text than that start needs:
// the window shows only so much of a caption, and a text of hundreds of megabytes must cost no
// more than a short one.
#pragma once

#include <QString>
#include <string_view>

namespace velmora {

struct TextHead {
  QString Text;
  bool Cut = false;  // the text goes on after `Text`
};

// The first `maxUnits` UTF-16 units of `utf8`, never ending inside an encoded character or
// between the two halves of a surrogate pair. An invalid byte shows as U+FFFD.
TextHead Utf8Head(std::string_view utf8, qsizetype maxUnits);

// `head` followed by an ellipsis when it was cut.
QString WithEllipsis(const TextHead& head);

}  // namespace velmora
