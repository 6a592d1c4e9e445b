// The run's end told to the desktop from a run without a window: the notification the window
// sends (run/desktop_notice.h), through the platform's own means.
#pragma once

#include <string>

namespace velmora {

// Sends one notification, `summary` its title and `body` its text, and waits a bounded time
// for the service's answer (NoticeAnswerMs), so that it has gone out before the program ends.
// Without a session bus, a service or the library to reach them, nothing happens and nothing
// is reported. Nothing on Windows: a console run there has no notification-area icon.
void SendDesktopNotice(const std::string& summary, const std::string& body);

}  // namespace velmora
