#include "ui/qt/desktop_bus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace velmora {

void NotifyDesktop(const QString& summary, const QString& body) {
  if (!SessionBusNamed()) {
    return;
  }
  const QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(
      QString::fromLatin1(NoticeService), QString::fromLatin1(NoticePath),
      QString::fromLatin1(NoticeInterface), QString::fromLatin1(NoticeMethod));
  const QVariantMap hints{
      {QString::fromLatin1(NoticeDesktopEntryHint), QString::fromLatin1(NoticeDesktopEntry)}};
  // Application name, no notification to replace, icon, summary, body, no actions, hints, the
  // service's own time-out.
  call << QString::fromLatin1(NoticeAppName) << 0U << QString::fromLatin1(NoticeIcon) << summary
       << body << QStringList() << hints << NoticeExpiry;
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
