#include "ui/qt/desktop_bus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QVariantMap>

namespace velmora {
namespace {

constexpr int NoticeAnswerMs = 1000;

}  // namespace

bool SessionBusNamed() {
  if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
    return true;
  }
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  return !runtime.isEmpty() && QFileInfo(QDir(runtime).filePath(QStringLiteral("bus"))).exists();
}

void NotifyDesktop(const QString& summary, const QString& body) {
  if (!SessionBusNamed()) {
    return;
  }
  const QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.Notifications"),
      QStringLiteral("/org/freedesktop/Notifications"),
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
  const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("velmora")}};
  // Application name, no notification to replace, icon, summary, body, no actions, hints, the
  // service's own time-out.
  call << QStringLiteral("Velmora") << 0U << QStringLiteral("velmora") << summary << body
       << QStringList() << hints << -1;
  // The answer (or the bus's error when no service runs) is not needed, only awaited.
  static_cast<void>(bus.call(call, QDBus::Block, NoticeAnswerMs));
}

void ShowLauncherProgress(double share, bool visible, bool urgent) {
  if (!SessionBusNamed()) {
    return;
  }
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    return;
  }
  QDBusMessage update = QDBusMessage::createSignal(
      QString::fromLatin1(LauncherEntryPath), QStringLiteral("com.canonical.Unity.LauncherEntry"),
      QStringLiteral("Update"));
  const QVariantMap properties{{QStringLiteral("progress"), share},
                               {QStringLiteral("progress-visible"), visible},
                               {QStringLiteral("urgent"), urgent}};
  update << QString::fromLatin1(LauncherAppUri) << properties;
  bus.send(update);
}

}  // namespace velmora
