#include "ui/qt/qt_messages.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "base/error_line.h"
#include "base/exit_status.h"
#include "exec/running_children.h"
#include "logging/log_setup.h"

namespace velmora {
namespace {

// Qt's texts of the failures that are told in one line.
constexpr std::string_view NoPlatformText = "no Qt platform plugin could be initialized";
constexpr std::string_view ConnectionBrokeText = "The X11 connection broke";

// Qt's text of a plug-in that is not installed, followed by the plug-in's name in quotes.
constexpr std::string_view PluginNotFoundText = "Could not find the Qt platform plugin \"";

// Debian's packages of Qt's platform plug-ins.
struct PluginPackage {
  std::string_view Plugin;
  std::string_view Package;
};
constexpr PluginPackage PluginPackages[] = {
    {"wayland", "qt6-wayland"},     {"wayland-egl", "qt6-wayland"},      {"xcb", "libqt6gui6"},
    {"minimal", "qt6-qpa-plugins"}, {"offscreen", "qt6-qpa-plugins"},    {"vnc", "qt6-qpa-plugins"},
    {"linuxfb", "qt6-qpa-plugins"}, {"vkkhrdisplay", "qt6-qpa-plugins"},
};

std::mutex causeMutex;
// The first platform warning: it names why the platform could not start. Later ones come
// from the platforms tried after it.
std::string platformCause;

// A line that holds Qt's text ends it at a NUL character, should the text have one.
void PrintLine(const std::string& text) {
  WriteErrorLine(text.c_str());
}

void HandleQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  const std::string body = message.toStdString();
  const std::string text = "Qt: " + body;
  const std::string_view category = context.category != nullptr ? context.category : "";
  switch (type) {
    case QtDebugMsg:
      LogToFamily(TSynLogInfo::sllDebug, text);
      return;
    case QtInfoMsg:
      LogToFamily(TSynLogInfo::sllInfo, text);
      return;
    case QtWarningMsg: {
      LogToFamily(TSynLogInfo::sllWarning, text);
      if (category.starts_with("qt.qpa")) {
        const std::lock_guard lock(causeMutex);
        if (platformCause.empty()) {
          platformCause = body;
        }
      } else if (body.starts_with(ConnectionBrokeText)) {
        PrintLine("lost the display: " + body);
        std::fflush(nullptr);
        // The display went away as a terminal does on a hang-up: the running task is stopped
        // as SIGHUP stops it, not left behind without the window that showed it.
        StopRunningChildren(StopGrace);
        // Qt would call exit(1) next, running the static destructors under a worker that may
        // still run; the program ends with the same status the way main ends it.
        std::_Exit(DisplayLostExitStatus);
      }
      return;
    }
    case QtCriticalMsg:
    case QtFatalMsg:
      break;
  }
  LogToFamily(TSynLogInfo::sllError, text);
  if (type == QtFatalMsg && body.find(NoPlatformText) != std::string::npos) {
    std::string cause;
    {
      const std::lock_guard lock(causeMutex);
      cause = platformCause.empty() ? std::string(NoPlatformText) : platformCause;
    }
    PrintLine("cannot open the window: " + WithPluginPackage(std::move(cause)));
    std::fflush(nullptr);
    // Qt would abort after this message; nothing has started that needs an orderly end.
    std::_Exit(NoDisplayExitStatus);
  }
  PrintLine(text);
}

}  // namespace

void RouteQtMessages() {
  qInstallMessageHandler(HandleQtMessage);
}

std::string PlatformFailureCause() {
  std::string cause;
  {
    const std::lock_guard lock(causeMutex);
    cause = platformCause;
  }
  return WithPluginPackage(std::move(cause));
}

std::string WithPluginPackage(std::string cause) {
  const std::size_t start = cause.find(PluginNotFoundText);
  if (start == std::string::npos) {
    return cause;
  }
  const std::size_t nameStart = start + PluginNotFoundText.size();
  const std::size_t nameEnd = cause.find('"', nameStart);
  if (nameEnd == std::string::npos) {
    return cause;
  }
  const std::string_view plugin = std::string_view(cause).substr(nameStart, nameEnd - nameStart);
  for (const PluginPackage& known : PluginPackages) {
    if (known.Plugin == plugin) {
      cause += " (install the package ";
      cause += known.Package;
      cause += ")";
      break;
    }
  }
  return cause;
}

}  // namespace velmora
