// What a screen reader reads of the form beyond Qt's own interfaces: the window as a frame (Qt
// gives a plain top-level widget the role of a client area, which AT-SPI reads as a filler),
// and the log area's text with its lines as lines. The log view puts many lines in one
// paragraph, parted by U+2028, and Qt's own text interface hands those separators on and finds
// a line by the layout, which a hidden log area does not have.
#pragma once

namespace velmora {

// Installs the factory of both interfaces, once per process, before the form is made.
void InstallFormAccessibles();

// The object name (the form's) that marks the log area's editor for the factory.
inline constexpr char LogAreaObjectName[] = "MemoLog";

}  // namespace velmora
