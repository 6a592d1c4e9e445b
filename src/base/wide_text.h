// UTF-8 and UTF-16 conversion for the Windows calls. Texts are UTF-8 everywhere inside the
// program; these run only where a text crosses into or out of the wide-character API.
// Windows build only.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

// Invalid sequences become U+FFFD; neither direction fails.
std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

}  // namespace velmora
