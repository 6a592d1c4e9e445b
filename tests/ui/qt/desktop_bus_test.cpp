// What the Qt window and a console run of the built program (VELMORA_PROGRAM) tell the desktop
// over D-Bus, on a private session bus (CTest starts it under dbus-run-session) with a
// notification service and a launcher written here: the run's end as a notification and the
// bar's position as the launcher's progress. Without a session bus either runs as ever.
#include "ui/qt/desktop_bus.h"

#include <signal.h>

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QVariantMap>
#include <atomic>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/exit_status.h"
#include "support/scratch_folder.h"
#include "ui/qt/form_parts.h"
#include "ui/qt/progress_form.h"
#include "ui_progress_form.h"

namespace velmora {
namespace {

using test::DocumentFile;
using test::FakeErrorBox;

std::string Run(const std::string& commandLine) {
  if (commandLine.rfind("fail:", 0) == 0) {
    throw Exception(commandLine.substr(5));
  }
  return "ok";
}

struct Notice {
  QString App;
  QString Summary;
  QString Body;
  QVariantMap Hints;
};

struct LauncherUpdate {
  QString App;
  double Progress = -1;
  bool Visible = false;
  bool Urgent = false;
};

// The desktop's side: the notification service and a launcher listening for updates, on a
// connection and a thread of their own, so that the window's waiting call is answered. A silent
// service takes the notice and never answers.
class FakeDesktop : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  void SetSilent(bool silent) { silent_ = silent; }
  std::vector<Notice> Notices() const {
    const QMutexLocker locker(&mutex_);
    return notices_;
  }
  std::vector<LauncherUpdate> Updates() const {
    const QMutexLocker locker(&mutex_);
    return updates_;
  }

 public slots:
  uint Notify(const QString& app, uint /*replaces*/, const QString& /*icon*/,
              const QString& summary, const QString& body, const QStringList& /*actions*/,
              const QVariantMap& hints, int /*timeout*/) {
    const QMutexLocker locker(&mutex_);
    notices_.push_back({app, summary, body, hints});
    if (silent_) {
      setDelayedReply(true);
    }
    return static_cast<uint>(notices_.size());
  }
  void Update(const QString& app, const QVariantMap& properties) {
    const QMutexLocker locker(&mutex_);
    updates_.push_back({app, properties.value(QStringLiteral("progress")).toDouble(),
                        properties.value(QStringLiteral("progress-visible")).toBool(),
                        properties.value(QStringLiteral("urgent")).toBool()});
  }

 private:
  mutable QMutex mutex_;
  std::atomic<bool> silent_{false};
  std::vector<Notice> notices_;
  std::vector<LauncherUpdate> updates_;
};

class DesktopOnItsThread {
 public:
  explicit DesktopOnItsThread(bool silent = false) {
    desktop_.SetSilent(silent);
    desktop_.moveToThread(&thread_);
    thread_.start();
    bus_ = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("desktop")));
    registered_ =
        bus_->isConnected() &&
        bus_->registerObject(QStringLiteral("/org/freedesktop/Notifications"), &desktop_,
                             QDBusConnection::ExportAllSlots) &&
        bus_->registerService(QStringLiteral("org.freedesktop.Notifications")) &&
        bus_->connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                      QStringLiteral("Update"), &desktop_, SLOT(Update(QString, QVariantMap)));
  }
  ~DesktopOnItsThread() {
    bus_.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("desktop"));
    thread_.quit();
    thread_.wait();
  }
  DesktopOnItsThread(const DesktopOnItsThread&) = delete;
  DesktopOnItsThread& operator=(const DesktopOnItsThread&) = delete;

  bool Registered() const { return registered_; }
  const FakeDesktop& Desktop() const { return desktop_; }

 private:
  FakeDesktop desktop_;
  QThread thread_;
  std::unique_ptr<QDBusConnection> bus_;
  bool registered_ = false;
};

const char* const TwoTasks = R"("tasks":[{"description":"a","command":"x"},
  {"description":"b","command":"fail:no"}]})";

// A console run of the built program: a task that succeeds and one that fails.
std::string ConsoleDocument(bool notify) {
  return std::string(R"({"title":"Set-up","description":"d","canclose":true,)") +
         (notify ? R"("notify":true,)" : "") +
         R"("tasks":[{"description":"a","command":"true"},{"description":"b","command":"false"}]})";
}

struct ProgramRun {
  bool Finished = false;
  int Status = -1;
  QByteArray Errors;
  qint64 Milliseconds = 0;
};

// Runs the built program on `document` with `options` in `environment`; `during`, once it has
// started the tasks, may do something to it.
ProgramRun RunProgram(const std::string& document, const QStringList& options,
                      const QProcessEnvironment& environment,
                      const std::function<void(QProcess&)>& during = {}) {
  const DocumentFile file(document);
  QProcess program;
  program.setProcessEnvironment(environment);
  QElapsedTimer timer;
  timer.start();
  program.start(QStringLiteral(VELMORA_PROGRAM),
                QStringList(options) << QString::fromStdString(file.Arguments()[1]));
  if (during) {
    during(program);
  }
  ProgramRun run;
  run.Finished = program.waitForFinished(30000);
  run.Milliseconds = timer.elapsed();
  run.Status = program.exitCode();
  run.Errors = program.readAllStandardError();
  return run;
}

}  // namespace

class DesktopBusTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
      QSKIP("needs a private session bus: CTest runs this under dbus-run-session");
    }
  }

  // The run's end is one notification, the document's title over the summary, sent before
  // the window has gone; the launcher follows the bar and asks for attention once a task
  // has failed.
  void runsEndIsNotifiedAndTheLauncherFollowsTheBar() {
    const DesktopOnItsThread desktop;
    QVERIFY(desktop.Registered());
    DocumentFile file(R"({"title":"Set-up","description":"d","canclose":false,"notify":true,)" +
                      std::string(TwoTasks));
    FakeErrorBox errorBox;
    std::ostringstream errors;
    ProgressForm form(file.Arguments(), Run, errorBox, errors);
    form.show();
    QTRY_VERIFY(!form.isVisible());
    QTRY_COMPARE(desktop.Desktop().Notices().size(), std::size_t{1});
    const Notice notice = desktop.Desktop().Notices()[0];
    QCOMPARE(notice.App, QStringLiteral("Velmora"));
    QCOMPARE(notice.Summary, QStringLiteral("Set-up"));
    QCOMPARE(notice.Body, QStringLiteral("2 tasks: 1 succeeded, 1 failed"));
    QCOMPARE(notice.Hints.value(QStringLiteral("desktop-entry")).toString(),
             QStringLiteral("velmora"));
    QTRY_VERIFY(!desktop.Desktop().Updates().empty());
    QTRY_COMPARE(desktop.Desktop().Updates().back().Progress, 1.0);
    const std::vector<LauncherUpdate> updates = desktop.Desktop().Updates();
    const LauncherUpdate& last = updates.back();
    QCOMPARE(last.App, QString::fromLatin1(LauncherAppUri));
    QVERIFY(last.Visible);
    QVERIFY(last.Urgent);
    for (const LauncherUpdate& update : updates) {
      // Attention only once the second task's failure has come.
      QVERIFY(!update.Urgent || update.Progress == 1.0);
    }
    QCOMPARE(form.ExitStatus(), FailedExitStatus);
    QCOMPARE(errors.str(), std::string());
  }

  // Without "notify" (or --notify) nothing is notified; with --notify but no service on the
  // bus, or no bus at all, the run ends as ever and nothing is reported.
  void noNoticeUnlessAskedAndNoErrorWithoutAService() {
    struct Case {
      const char* Name;
      bool Service;
      bool Asked;
    };
    for (const Case c : {Case{"not asked", true, false}, Case{"no service", false, true}}) {
      std::optional<DesktopOnItsThread> desktop;
      if (c.Service) {
        desktop.emplace();
        QVERIFY(desktop->Registered());
      }
      DocumentFile file(R"({"title":"t","description":"d","canclose":false,)" +
                        std::string(TwoTasks));
      std::vector<std::string> arguments = file.Arguments();
      if (c.Asked) {
        arguments.emplace_back("--notify");
      }
      FakeErrorBox errorBox;
      std::ostringstream errors;
      ProgressForm form(arguments, Run, errorBox, errors);
      form.show();
      QTRY_VERIFY2(!form.isVisible(), c.Name);
      if (desktop) {
        QTest::qWait(100);
        QVERIFY2(desktop->Desktop().Notices().empty(), c.Name);
      }
      QCOMPARE(errors.str(), std::string());
      QVERIFY(errorBox.messages.empty());
    }
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    QVERIFY(!SessionBusNamed());
    NotifyDesktop(QStringLiteral("t"), QStringLiteral("b"));
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    if (!runtime.isEmpty()) {
      qputenv("XDG_RUNTIME_DIR", runtime);
    }
  }

  // A console run's end, asked for by the option or by the document's member, is the same one
  // notification the window sends, sent before the program has ended.
  void consoleRunsEndIsNotified() {
    struct Case {
      QStringList Options;
      bool Member;
    };
    for (const Case& c :
         {Case{{QStringLiteral("--console=log"), QStringLiteral("--notify")}, false},
          Case{{QStringLiteral("--console")}, true}}) {
      const DesktopOnItsThread desktop;
      QVERIFY(desktop.Registered());
      const ProgramRun run = RunProgram(ConsoleDocument(c.Member), c.Options,
                                        QProcessEnvironment::systemEnvironment());
      const QString name = c.Options.join(QLatin1Char(' '));
      QVERIFY2(run.Finished, qPrintable(name));
      QCOMPARE(run.Status, FailedExitStatus);
      QCOMPARE(run.Errors, QByteArray());
      const std::vector<Notice> notices = desktop.Desktop().Notices();
      QCOMPARE(notices.size(), std::size_t{1});
      QCOMPARE(notices[0].App, QStringLiteral("Velmora"));
      QCOMPARE(notices[0].Summary, QStringLiteral("Set-up"));
      QCOMPARE(notices[0].Body, QStringLiteral("2 tasks: 1 succeeded, 1 failed"));
      QCOMPARE(notices[0].Hints.value(QStringLiteral("desktop-entry")).toString(),
               QStringLiteral("velmora"));
    }
  }

  // Not asked, no service, no bus at all, a service that never answers: the console run ends
  // as ever, with its own status and nothing on standard error, and is never held long.
  void consoleRunEndsAsEverWhateverTheDesktop() {
    const QTemporaryDir noBus;
    QVERIFY(noBus.isValid());
    QProcessEnvironment busless = QProcessEnvironment::systemEnvironment();
    busless.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    busless.insert(QStringLiteral("XDG_RUNTIME_DIR"), noBus.path());
    enum class Desktop { Answers, Silent, None };
    struct Case {
      const char* Name;
      Desktop Service;
      bool Notify;
      QProcessEnvironment Environment;
      std::size_t Notices;
    };
    const QProcessEnvironment bus = QProcessEnvironment::systemEnvironment();
    for (const Case& c : {Case{"not asked", Desktop::Answers, false, bus, 0},
                          Case{"no service", Desktop::None, true, bus, 0},
                          Case{"no bus", Desktop::Answers, true, busless, 0},
                          Case{"silent service", Desktop::Silent, true, bus, 1}}) {
      std::optional<DesktopOnItsThread> desktop;
      if (c.Service != Desktop::None) {
        desktop.emplace(c.Service == Desktop::Silent);
        QVERIFY(desktop->Registered());
      }
      const ProgramRun run =
          RunProgram(ConsoleDocument(c.Notify), {QStringLiteral("--console=log")}, c.Environment);
      QVERIFY2(run.Finished, c.Name);
      QCOMPARE(run.Status, FailedExitStatus);
      QCOMPARE(run.Errors, QByteArray());
      // The answer is awaited about a second, far below D-Bus's own 25 s.
      QVERIFY2(run.Milliseconds < 8000, c.Name);
      if (desktop) {
        QVERIFY2(desktop->Desktop().Notices().size() == c.Notices, c.Name);
      }
    }
  }

  // An early end (Ctrl+C, SIGTERM) of a console run notifies nothing, as in the window.
  void consoleRunsEarlyEndNotifiesNothing() {
    for (const int signalNumber : {SIGINT, SIGTERM}) {
      const DesktopOnItsThread desktop;
      QVERIFY(desktop.Registered());
      const ProgramRun run = RunProgram(
          R"({"title":"t","description":"d","canclose":true,"notify":true,"tasks":[)"
          R"({"description":"a","command":"sleep 30"}]})",
          {QStringLiteral("--console=log")}, QProcessEnvironment::systemEnvironment(),
          [signalNumber](QProcess& program) {
            QByteArray output;
            while (!output.contains("COMMAND : sleep") && program.waitForReadyRead(10000)) {
              output += program.readAllStandardOutput();
            }
            QVERIFY(output.contains("COMMAND : sleep"));
            ::kill(static_cast<pid_t>(program.processId()), signalNumber);
          });
      QVERIFY(run.Finished);
      QVERIFY(run.Milliseconds < 20000);
      QVERIFY(desktop.Desktop().Notices().empty());
    }
  }
};

}  // namespace velmora

QTEST_MAIN(velmora::DesktopBusTest)
#include "desktop_bus_test.moc"
