// What the Qt window tells the desktop over the session bus: the run's end as a notification
// (org.freedesktop.Notifications) and the bar's position as the launcher's progress
// (com.canonical.Unity.LauncherEntry, which docks and panels read). A desktop without a session
// bus, or without a service that listens, costs nothing and reports nothing.
#pragma once

#include <QString>

#include "run/desktop_notice.h"

namespace velmora {

// The desktop entry the launcher's progress belongs to (packaging/velmora.desktop).
inline constexpr char LauncherAppUri[] = "application://velmora.desktop";
inline constexpr char LauncherEntryPath[] = "/com/canonical/unity/launcherentry/velmora";

// Sends one notification, `summary` its title and `body` its text, and waits at most
// NoticeAnswerMs for the service's answer, so that it has gone out before the program ends.
void NotifyDesktop(const QString& summary, const QString& body);

// The launcher's progress: `share` of the run done (0 to 1), whether it shows, and whether the
// entry asks for attention (a task has failed).
void ShowLauncherProgress(double share, bool visible, bool urgent);

}  // namespace velmora
