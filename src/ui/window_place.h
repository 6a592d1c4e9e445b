// Where the progress window opens: its designed place, moved as little as needed to lie wholly
// inside the work area of the monitor it opens on (the screen less its task bars and docks),
// whatever the density. Free of any toolkit: each window implementation gives it its frame and
// its platform's work area, in the same pixels.
#pragma once

namespace velmora {

// A rectangle in pixels: on the screen, or in a window's client area.
struct ScreenRect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  bool operator==(const ScreenRect&) const = default;
};

// `frame` moved inside `workArea`, on each axis by no more than it lies outside. A frame wider
// or taller than the work area is never cut off by the screen's edge: it is made as wide or as
// tall as the work area and put at its edge, so that the caption, the borders and the log area's
// scroll bars stay within reach. An empty work area (a platform that knows none) leaves the
// frame as it is.
ScreenRect FitInside(ScreenRect frame, ScreenRect workArea);

}  // namespace velmora
