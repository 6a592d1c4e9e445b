#include "ui/window_place.h"

#include <gtest/gtest.h>

#include <ostream>

#include "ui/window_design.h"

namespace velmora {

void PrintTo(const ScreenRect& rect, std::ostream* out) {
  *out << rect.Width << "x" << rect.Height << "+" << rect.Left << "+" << rect.Top;
}

namespace {

TEST(WindowPlace, TheFrameIsMovedInsideTheWorkAreaAsLittleAsNeeded) {
  struct Case {
    const char* What;
    ScreenRect Frame;
    ScreenRect WorkArea;
    ScreenRect Placed;
  };
  // The designed frame at 96, 144 and 192 dpi, about 8 pixels of border and a caption per
  // 96 dpi, on a 1280x720 screen with a 40-pixel task bar at the bottom.
  const ScreenRect small{0, 0, 1280, 680};
  const Case cases[] = {
      {"fits: stays", {628, 316, 557, 226}, {0, 0, 1920, 1040}, {628, 316, 557, 226}},
      {"96 dpi, small screen: stays", {628, 316, 557, 226}, small, {628, 316, 557, 226}},
      {"144 dpi: left and up", {942, 474, 836, 339}, small, {444, 341, 836, 339}},
      {"192 dpi: left and up", {1256, 632, 1114, 452}, small, {166, 228, 1114, 452}},
      {"past the left and top edges: right and down",
       {-50, -20, 300, 200},
       small,
       {0, 0, 300, 200}},
      {"exactly the work area", {0, 0, 1280, 680}, small, {0, 0, 1280, 680}},
      {"one pixel too far right", {981, 0, 300, 200}, small, {980, 0, 300, 200}},
      {"wider than the work area: as wide, at its left",
       {100, 100, 1500, 200},
       small,
       {0, 100, 1280, 200}},
      {"taller than the work area: as tall, at its top",
       {100, 600, 300, 900},
       small,
       {100, 0, 300, 680}},
      {"larger both ways", {500, 500, 4000, 3000}, small, {0, 0, 1280, 680}},
      // A second monitor left of the primary, a task bar at its top.
      {"on a monitor at negative coordinates",
       {-300, 10, 400, 300},
       {-1024, 30, 1024, 738},
       {-400, 30, 400, 300}},
      {"no work area known: as it is", {942, 474, 836, 339}, {0, 0, 0, 0}, {942, 474, 836, 339}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitInside(c.Frame, c.WorkArea), c.Placed) << c.What;
  }
}

TEST(WindowPlace, TheDesignedPlaceIsKeptOnAScreenThatHoldsIt) {
  const ScreenRect design{DesignLeft, DesignTop, DesignClientWidth, DesignClientHeight};
  EXPECT_EQ(FitInside(design, {0, 0, 1280, 1024}), design);
  EXPECT_EQ(
      FitInside(design, {0, 0, 800, 600}),
      (ScreenRect{800 - DesignClientWidth, DesignTop, DesignClientWidth, DesignClientHeight}));
}

}  // namespace
}  // namespace velmora
