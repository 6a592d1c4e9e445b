// What the run's end as a desktop notification carries, the same from the window and from a
// console run (org.freedesktop.Notifications.Notify), and where the session bus it goes to is.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace velmora {

inline constexpr char NoticeService[] = "org.freedesktop.Notifications";
inline constexpr char NoticePath[] = "/org/freedesktop/Notifications";
inline constexpr char NoticeInterface[] = "org.freedesktop.Notifications";
inline constexpr char NoticeMethod[] = "Notify";
// The application's name, its icon and the hint naming its desktop entry
// (packaging/velmora.desktop).
inline constexpr char NoticeAppName[] = "Velmora";
inline constexpr char NoticeIcon[] = "velmora";
inline constexpr char NoticeDesktopEntryHint[] = "desktop-entry";
inline constexpr char NoticeDesktopEntry[] = "velmora";
// The service's own time-out for the notice.
inline constexpr int NoticeExpiry = -1;
// How long the sender waits for the service's answer: long enough that the message is out
// before the program ends, short enough that the end is never held.
inline constexpr int NoticeAnswerMs = 1000;

// A session bus to talk to: the address the environment names, or else the user's socket at
// $XDG_RUNTIME_DIR/bus when it exists. Never one started for the asking (D-Bus's autolaunch).
struct SessionBusPlace {
  std::string Address;           // DBUS_SESSION_BUS_ADDRESS, when it is set
  std::filesystem::path Socket;  // otherwise
};
std::optional<SessionBusPlace> FindSessionBus();
inline bool SessionBusNamed() {
  return FindSessionBus().has_value();
}

}  // namespace velmora
