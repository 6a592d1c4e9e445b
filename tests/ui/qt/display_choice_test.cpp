// The choice of the Qt platform from the session's environment and the arguments, and the
// arguments that Qt is started with.
#include "ui/qt/display_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

using Arguments = std::vector<std::string>;

TEST(DisplayChoice, ChoosesThePlatformFromTheSession) {
  struct Case {
    const char* Name;
    DisplayEnvironment Environment;
    std::vector<std::string> Arguments;
    bool Available;
    std::string Platform;
    std::string LogLineStart;  // empty: no log line
  };
  const std::string onXWayland = "Wayland and X11 are both offered";
  const std::string waylandAlone = "Wayland without X11: the window starts on Wayland";
  const Case cases[] = {
      {"X only", {":0", "", ""}, {"velmora"}, true, "xcb", ""},
      {"X and Wayland", {":0", "wayland-0", ""}, {"velmora"}, true, "xcb", onXWayland},
      {"Wayland only", {"", "wayland-0", ""}, {"velmora"}, true, "wayland", waylandAlone},
      {"the user's QT_QPA_PLATFORM", {":0", "wayland-0", "wayland"}, {"velmora"}, true, "", ""},
      {"the user's -platform",
       {":0", "wayland-0", ""},
       {"velmora", "-platform", "wayland"},
       true,
       "",
       ""},
      {"the user's --platform", {"", "", ""}, {"velmora", "--platform", "offscreen"}, true, "", ""},
      // Qt takes no platform from a -platform without a value.
      {"a -platform without a value",
       {"", "wayland-0", ""},
       {"velmora", "-platform"},
       true,
       "wayland",
       waylandAlone},
      {"-platform as the program's own name", {"", "", ""}, {"-platform", "x"}, false, "", ""},
      {"no display", {"", "", ""}, {"velmora", "demo"}, false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const DisplayChoice choice = ChooseDisplay(c.Environment, c.Arguments);
    EXPECT_EQ(choice.Available, c.Available);
    EXPECT_EQ(choice.Platform, c.Platform);
    EXPECT_EQ(choice.LogLine.substr(0, c.LogLineStart.size()), c.LogLineStart);
    EXPECT_EQ(choice.LogLine.empty(), c.LogLineStart.empty());
    EXPECT_EQ(choice.MissingReason.empty(), c.Available);
  }
  EXPECT_EQ(ChooseDisplay({}, Arguments{"velmora"}).MissingReason,
            "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
}

TEST(DisplayChoice, QtGetsThePlatformAndTheFallbackAfterIt) {
  struct Case {
    const char* Name;
    std::string QtPlatform;  // QT_QPA_PLATFORM
    std::vector<std::string> Arguments;
    std::vector<std::string> QtArguments;
    bool FallbackAdded;
  };
  const Case cases[] = {
      {"the chosen platform",
       "",
       {"velmora", "demo"},
       {"velmora", "demo", "-platform", "xcb;minimal"},
       true},
      {"the user's variable",
       "offscreen",
       {"velmora"},
       {"velmora", "-platform", "offscreen;minimal"},
       true},
      {"the user's list with options",
       "wayland:foo=1;xcb",
       {"velmora"},
       {"velmora", "-platform", "wayland:foo=1;xcb;minimal"},
       true},
      {"the last -platform counts, as in Qt",
       "offscreen",
       {"velmora", "-platform", "a", "--platform", "b", "-j", "x"},
       {"velmora", "-platform", "a", "--platform", "b;minimal", "-j", "x"},
       true},
      {"the user asks for the fallback itself", "minimal", {"velmora"}, {"velmora"}, false},
      {"the fallback in the user's list",
       "",
       {"velmora", "-platform", "xcb;minimal:x=1"},
       {"velmora", "-platform", "xcb;minimal:x=1"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const DisplayEnvironment environment{":0", "", c.QtPlatform};
    const QtStart start =
        QtStartArguments(c.Arguments, environment, ChooseDisplay(environment, c.Arguments));
    EXPECT_EQ(start.Arguments, c.QtArguments);
    EXPECT_EQ(start.FallbackAdded, c.FallbackAdded);
    EXPECT_EQ(start.FellBack("minimal"), c.FallbackAdded);
    EXPECT_FALSE(start.FellBack("xcb"));
  }
}

}  // namespace
}  // namespace velmora
