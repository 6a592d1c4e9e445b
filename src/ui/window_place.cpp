#include "ui/window_place.h"

#include <algorithm>

namespace velmora {
namespace {

// One axis: the start and length of the frame inside [areaStart, areaStart + areaLength).
void FitAxis(int& start, int& length, int areaStart, int areaLength) {
  length = std::min(length, areaLength);
  start = std::clamp(start, areaStart, areaStart + areaLength - length);
}

}  // namespace

ScreenRect FitInside(ScreenRect frame, ScreenRect workArea) {
  if (workArea.Width <= 0 || workArea.Height <= 0) {
    return frame;
  }
  FitAxis(frame.Left, frame.Width, workArea.Left, workArea.Width);
  FitAxis(frame.Top, frame.Height, workArea.Top, workArea.Height);
  return frame;
}

}  // namespace velmora
