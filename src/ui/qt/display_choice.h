// Which Qt platform the window starts on, and what happens when it cannot start.
//
// Qt's stay-on-top hint reaches an X server, where a stacking window manager honours it, but
// Wayland compositors never learn of it, so a session that offers both starts the window on
// XWayland (xcb) and the user may choose Wayland (QT_QPA_PLATFORM=wayland), crisp at any scale;
// Wayland alone runs on Wayland. Either way the diagnostic log says so. A platform the user
// chose (QT_QPA_PLATFORM, -platform) is left as it is. No display at all means running in the
// console. What the desktop then does with the stacking is asked once Qt is connected
// (window_stacking.h).
//
// Whether the chosen platform can connect is only known inside Qt's start, where a failure
// is fatal. So Qt is given a fallback after it ("xcb;minimal"): Qt tries the platforms of the
// list in order, and the program finding itself on the fallback knows that the display could
// not be opened, while it still holds a working application object for the console run.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The environment values the choice depends on; an unset variable is the empty text.
struct DisplayEnvironment {
  std::string Display;         // DISPLAY
  std::string WaylandDisplay;  // WAYLAND_DISPLAY
  std::string QtPlatform;      // QT_QPA_PLATFORM
};

DisplayEnvironment ReadDisplayEnvironment();

struct DisplayChoice {
  // False: no display to open; the run goes to the console.
  bool Available = false;
  // The platform to start Qt on; empty when the user's own choice stands.
  std::string Platform;
  // For the diagnostic log; empty when there is nothing to say.
  std::string LogLine;
  // Why there is no display, when there is none.
  std::string MissingReason;
};

// `arguments` are the process's ([0] the program); Qt reads -platform and --platform there.
DisplayChoice ChooseDisplay(const DisplayEnvironment& environment,
                            std::span<const std::string> arguments);

// The platform Qt falls back to when the chosen one cannot start; it needs no display.
inline constexpr std::string_view FallbackPlatform = "minimal";

// How Qt's application object is started: the process's arguments with the platform list
// set to the chosen platform (or the user's) followed by FallbackPlatform. A list that already
// names the fallback is left alone: a run on it is then the user's choice.
struct QtStart {
  std::vector<std::string> Arguments;
  bool FallbackAdded = false;

  // Whether Qt, started so, came up on the fallback instead of a display.
  bool FellBack(std::string_view platformName) const {
    return FallbackAdded && platformName == FallbackPlatform;
  }
};

QtStart QtStartArguments(std::span<const std::string> arguments,
                         const DisplayEnvironment& environment, const DisplayChoice& choice);

}  // namespace velmora
