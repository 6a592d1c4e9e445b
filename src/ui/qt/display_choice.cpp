#include "ui/qt/display_choice.h"

#include <cstdlib>
#include <optional>

namespace velmora {
namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

bool IsPlatformSwitch(const std::string& argument) {
  return argument == "-platform" || argument == "--platform";
}

// The index of the value of the -platform that Qt takes: the last one followed by a value.
std::optional<std::size_t> PlatformValueIndex(std::span<const std::string> arguments) {
  std::optional<std::size_t> found;
  for (std::size_t i = 1; i + 1 < arguments.size(); ++i) {
    if (IsPlatformSwitch(arguments[i])) {
      found = ++i;
    }
  }
  return found;
}

// Whether a platform list ("name:option;name") names the fallback.
bool NamesFallback(std::string_view list) {
  while (!list.empty()) {
    const std::size_t end = list.find(';');
    const std::string_view item = list.substr(0, end);
    if (item.substr(0, item.find(':')) == FallbackPlatform) {
      return true;
    }
    list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
  }
  return false;
}

}  // namespace

DisplayEnvironment ReadDisplayEnvironment() {
  return {Variable("DISPLAY"), Variable("WAYLAND_DISPLAY"), Variable("QT_QPA_PLATFORM")};
}

DisplayChoice ChooseDisplay(const DisplayEnvironment& environment,
                            std::span<const std::string> arguments) {
  DisplayChoice choice;
  if (!environment.QtPlatform.empty() || PlatformValueIndex(arguments)) {
    choice.Available = true;
    return choice;
  }
  const bool x11 = !environment.Display.empty();
  const bool wayland = !environment.WaylandDisplay.empty();
  if (x11) {
    choice.Available = true;
    choice.Platform = "xcb";
    if (wayland) {
      choice.LogLine =
          "Wayland and X11 are both offered: the window starts on XWayland (xcb); "
          "QT_QPA_PLATFORM=wayland starts it on Wayland";
    }
  } else if (wayland) {
    choice.Available = true;
    choice.Platform = "wayland";
    choice.LogLine = "Wayland without X11: the window starts on Wayland";
  } else {
    choice.MissingReason = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
  }
  return choice;
}

QtStart QtStartArguments(std::span<const std::string> arguments,
                         const DisplayEnvironment& environment, const DisplayChoice& choice) {
  QtStart start;
  start.Arguments.assign(arguments.begin(), arguments.end());
  const std::optional<std::size_t> valueIndex = PlatformValueIndex(arguments);
  std::string list = valueIndex                        ? arguments[*valueIndex]
                     : !environment.QtPlatform.empty() ? environment.QtPlatform
                                                       : choice.Platform;
  if (list.empty() || NamesFallback(list)) {
    return start;
  }
  list += ";";
  list += FallbackPlatform;
  start.FallbackAdded = true;
  if (valueIndex) {
    start.Arguments[*valueIndex] = std::move(list);
  } else {
    start.Arguments.emplace_back("-platform");
    start.Arguments.push_back(std::move(list));
  }
  return start;
}

}  // namespace velmora
