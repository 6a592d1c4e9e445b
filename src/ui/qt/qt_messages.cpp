#include "ui/qt/qt_messages.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>

#include "base/error_line.h"
#include "base/exit_status.h"
#include "logging/log_setup.h"

namespace velmora {
namespace {

// Qt's texts of the failures that are told in one line.
constexpr std::string_view NoPlatformText = "no Qt platform plugin could be initialized";
constexpr std::string_view ConnectionBrokeText = "The X11 connection broke";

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
    PrintLine("cannot open the window: " + cause);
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
  const std::lock_guard lock(causeMutex);
  return platformCause;
}

}  // namespace velmora
