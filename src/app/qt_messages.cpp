#include "app/qt_messages.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <string>

#include "common/log_setup.h"

namespace velmora {
namespace {

void HandleQtMessage(QtMsgType type, const QMessageLogContext& /*context*/,
                     const QString& message) {
  const std::string text = "Qt: " + message.toStdString();
  switch (type) {
    case QtDebugMsg:
      LogToFamily(TSynLogInfo::sllDebug, text);
      return;
    case QtInfoMsg:
      LogToFamily(TSynLogInfo::sllInfo, text);
      return;
    case QtWarningMsg:
      LogToFamily(TSynLogInfo::sllWarning, text);
      return;
    case QtCriticalMsg:
    case QtFatalMsg:
      break;
  }
  LogToFamily(TSynLogInfo::sllError, text);
  std::fprintf(stderr, "velmora: %s\n", text.c_str());
}

}  // namespace

void RouteQtMessages() {
  qInstallMessageHandler(HandleQtMessage);
}

}  // namespace velmora
