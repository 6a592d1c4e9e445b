// The Qt window implementation's window run, the entry of its module (ui/window_module.h):
// the application object, the form in Qt's event loop, and the stop signals watched on that
// loop.
//
// The platform Qt starts on is chosen here (X, Wayland, the user's): without a display, or
// when Qt comes up on its fallback platform because the display could not be opened, the run
// goes to the caller's fallback.
#include <fontconfig/fontconfig.h>

#include <QApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QSocketNotifier>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "base/command_line.h"
#include "logging/log_setup.h"
#include "run/run_end.h"
#include "run/task_command.h"
#include "startup/signal_answer.h"
#include "ui/document_request.h"
#include "ui/qt/display_choice.h"
#include "ui/qt/document_chooser.h"
#include "ui/qt/error_box.h"
#include "ui/qt/progress_form.h"
#include "ui/qt/qt_messages.h"
#include "ui/qt/wayland_decorations.h"
#include "ui/qt/window_stacking.h"
#include "ui/window_entry.h"
#include "ui/window_module.h"

namespace velmora {
namespace {

// The application's icon, read as the PNG it is: a reader left to find the format loads and
// asks every image format plugin first (three libraries and libjpeg, at every start).
QIcon WindowIcon() {
  QImageReader reader(QStringLiteral(":/velmora/velmora.png"), "png");
  reader.setAutoDetectImageFormat(false);
  return QIcon(QPixmap::fromImage(reader.read()));
}

// The stop signals answered on the event loop. A signal that came during the start-up waits
// in the pipe and is answered at the loop's first turn.
template <typename Run>
std::unique_ptr<QSocketNotifier> WatchSignals(SignalWatch& watch, Run& run) {
  if (watch.ReadyHandle() == NullHandle) {
    return nullptr;
  }
  auto notifier = std::make_unique<QSocketNotifier>(static_cast<qintptr>(watch.ReadyHandle()),
                                                    QSocketNotifier::Read);
  QObject::connect(notifier.get(), &QSocketNotifier::activated,
                   [&watch, &run] { AnswerSignals(watch, run); });
  watch.Watched();
  return notifier;
}

// Fontconfig reads its configuration (dozens of XML files) the first time the form measures a
// text, on the window's thread, 4-7 ms before the run can start. Read on a thread of its own
// while Qt connects to the display, and joined before the form is made, it is ready when Qt
// first asks for it. Without a thread, Qt reads it as before.
std::jthread ReadFontConfiguration() noexcept {
  try {
    return std::jthread([] { FcInit(); });
  } catch (const std::system_error&) {
    return {};
  }
}

// On Wayland, where the compositor draws no title bars and the user has not chosen Qt's
// decorations (QT_WAYLAND_DECORATION, QT_WAYLAND_DISABLE_WINDOWDECORATION).
bool OwnTitleBarWanted(const std::string& platform) {
  return platform.starts_with("wayland") && std::getenv("QT_WAYLAND_DECORATION") == nullptr &&
         std::getenv("QT_WAYLAND_DISABLE_WINDOWDECORATION") == nullptr &&
         !CompositorDrawsTitleBars();
}

// Arguments in the form Qt's application object keeps for its lifetime.
class QtArguments {
 public:
  explicit QtArguments(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {
    for (std::string& argument : arguments_) {
      pointers_.push_back(argument.data());
    }
    count_ = static_cast<int>(pointers_.size());
    pointers_.push_back(nullptr);
  }
  QtArguments(const QtArguments&) = delete;
  QtArguments& operator=(const QtArguments&) = delete;

  int& Count() { return count_; }
  char** Values() { return pointers_.data(); }

 private:
  std::vector<std::string> arguments_;
  std::vector<char*> pointers_;
  int count_ = 0;
};

int RunQtWindowProgram(ProgramStart& start, const WindowFallBack& fallBack) {
  RouteQtMessages();
  const std::vector<std::string>& processArguments = ProcessArguments();
  const DisplayEnvironment environment = ReadDisplayEnvironment();
  const DisplayChoice choice = ChooseDisplay(environment, processArguments);
  if (!choice.LogLine.empty()) {
    LogToFamily(TSynLogInfo::sllInfo, choice.LogLine);
  }
  if (!choice.Available) {
    return fallBack("cannot open the window: " + choice.MissingReason);
  }

  std::jthread fontConfiguration = ReadFontConfiguration();
  const QtStart qtStart = QtStartArguments(processArguments, environment, choice);
  QtArguments arguments(qtStart.Arguments);
  // The name only, no display name: Qt would append a display name to every window caption.
  QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
  // Qt always scales to the screen's density; fractional factors keep the designed sizes.
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
      Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
  QApplication application(arguments.Count(), arguments.Values());
  if (qtStart.FellBack(QGuiApplication::platformName().toStdString())) {
    std::string cause = PlatformFailureCause();
    if (cause.empty()) {
      cause = "no Qt platform could start";
    }
    return fallBack("cannot open the window: " + cause);
  }
  application.setWindowIcon(WindowIcon());
  if (fontConfiguration.joinable()) {
    fontConfiguration.join();
  }

  // Started without a document (the menu's entry without a file): the user chooses one. A
  // cancel leaves the run without one, which ends it as such (status 2); a stop signal that
  // cancels it is answered by the form's watch below.
  std::vector<std::string> formArguments = processArguments;
  if (AsksForDocument(processArguments)) {
    start.Signals().Watched();
    if (const std::optional<std::string> chosen =
            ChooseTaskDocument(start.Signals().ReadyHandle())) {
      formArguments = WithChosenDocument(processArguments, *chosen);
    }
  }

  MessageErrorBox errorBox;
  ProgressForm form(std::move(formArguments), RunTaskCommand, errorBox, std::cerr,
                    StopTaskCommands);
  errorBox.SetParent(&form);
  const StackingFound stacking = AskStacking();
  LogToFamily(TSynLogInfo::sllInfo, StackingLine(stacking));
  if (const FloatRequest request = FloatRequestFor(stacking.Kind); request != FloatRequest::None) {
    form.AskToFloat(request);
  }
  if (OwnTitleBarWanted(stacking.Platform)) {
    LogToFamily(TSynLogInfo::sllInfo,
                "the compositor draws no title bars: the window draws its own, without Qt's "
                "minimise button");
    form.UseOwnTitleBar();
  }
  const std::unique_ptr<QSocketNotifier> notifier = WatchSignals(start.Signals(), form);
  form.show();
  QApplication::exec();
  return DecideExitStatus(form.Controller(), std::cerr);
}

}  // namespace
}  // namespace velmora

extern "C" int velmora_run_window_program(velmora::ProgramStart& start,
                                          const velmora::WindowFallBack& fallBack) {
  return velmora::RunQtWindowProgram(start, fallBack);
}
