// The Qt form, offscreen: its design, what a run shows, what a screen reader finds, the key
// chord, the close rules, the error box, the caption and labels with long and odd texts, the log
// view with large and odd text, its saving, and a window released while a task runs. Under a
// window manager on X (with_window_manager.sh): its place once the frame comes.
#include "ui/qt/progress_form.h"

#include <spawn.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "base/exit_status.h"
#include "run/run_controller.h"
#include "run/task_command.h"
#include "support/scratch_folder.h"
#include "ui/log_save.h"
#include "ui/qt/elided_label.h"
#include "ui/qt/error_box.h"
#include "ui/qt/form_parts.h"
#include "ui/qt/log_save.h"
#include "ui/qt/log_view.h"
#include "ui/qt/own_title_bar.h"
#include "ui/qt/text_head.h"
#include "ui/task_windows.h"
#include "ui/window_design.h"
#include "ui_progress_form.h"

namespace velmora {
namespace {

using test::DocumentFile;
using test::FakeErrorBox;

// A command runner that the test holds back: "wait" blocks until Release, or until the runner
// is gone, "fail:..." fails.
class HeldRunner {
 public:
  HeldRunner() = default;
  // A test that stops early leaves no worker held: the form, made after the runner, is gone by
  // then.
  ~HeldRunner() { Release(); }
  HeldRunner(const HeldRunner&) = delete;
  HeldRunner& operator=(const HeldRunner&) = delete;
  CommandRunner Runner() {
    return [state = state_](const std::string& commandLine) {
      if (commandLine.rfind("fail:", 0) == 0) {
        throw Exception(commandLine.substr(5));
      }
      if (commandLine == "wait") {
        std::unique_lock lock(state->Mutex);
        state->Waiting = true;
        state->Changed.notify_all();
        state->Changed.wait(lock, [&] { return state->Released; });
      }
      return "output of " + commandLine + "\r\nsecond line";
    };
  }
  bool Waiting() const {
    const std::lock_guard guard(state_->Mutex);
    return state_->Waiting;
  }
  void Release() {
    {
      const std::lock_guard guard(state_->Mutex);
      state_->Released = true;
    }
    state_->Changed.notify_all();
  }
  // True once every runner handed out (and the worker holding it) is gone.
  bool AllGone() const { return state_.use_count() == 1; }

 private:
  struct State {
    std::mutex Mutex;
    std::condition_variable Changed;
    bool Waiting = false;
    bool Released = false;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

std::string Document(bool canClose, const std::string& tasks, bool withDescription = true) {
  return std::string(R"({"title":"Caption é",)") +
         (withDescription ? R"("description":"Top label",)" : "") + R"("canclose":)" +
         (canClose ? "true" : "false") + R"(,"tasks":[)" + tasks + "]}";
}

// `text` as a JSON string.
std::string Json(const std::string& text) {
  std::string json = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (c == '\n') {
      json += "\\n";
    } else if (c == '\r') {
      json += "\\r";
    } else {
      json += c;
    }
  }
  return json + "\"";
}

std::string TextDocument(const std::string& title, const std::string& description,
                         const std::string& taskDescription) {
  return R"({"title":)" + Json(title) + R"(,"description":)" + Json(description) +
         R"(,"canclose":true,"tasks":[{"description":)" + Json(taskDescription) +
         R"(,"command":"wait"}]})";
}

// The text a tooltip shows.
QString ToolTipShown(const QWidget& widget) {
  QTextDocument document;
  document.setHtml(widget.toolTip());
  return document.toPlainText();
}

// What the title bar shows: Qt's window-modified mark already applied.
QString TitleShown(const QWidget& window) {
  return window.windowHandle() != nullptr ? window.windowHandle()->title() : QString();
}

// One key-down reaching the window, as the last key of a chord arrives.
void KeyDown(QWidget& window, int key, Qt::KeyboardModifiers modifiers) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(&window, &press);
}

QString Text(const ProgressForm& form) {
  return form.Controls().MemoLog->toPlainText();
}

// Short lines of about `bytes` in all, with CR LF breaks, and their text as the log shows it.
struct Rows {
  std::string Given;
  std::string Shown;
};
Rows ManyRows(std::size_t bytes) {
  Rows rows;
  for (int row = 0; rows.Given.size() < bytes; ++row) {
    rows.Given += "row " + std::to_string(row) + "\r\n";
    rows.Shown += "row " + std::to_string(row) + "\n";
  }
  return rows;
}

std::string FileBytes(const QString& path) {
  std::ifstream in(path.toStdString(), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Opens the log area's context menu as a right click does and, while it shows, chooses
// "Save log as…" in it. Returns the menu's entries: the object names of Qt's own, the texts
// of the others.
QStringList SaveThroughContextMenu(QPlainTextEdit& editor) {
  auto entries = std::make_shared<std::optional<QStringList>>();
  QTimer::singleShot(0, [entries] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) {
      *entries = QStringList();
      return;
    }
    QAction* save = nullptr;
    QStringList names;
    for (QAction* action : menu->actions()) {
      if (!action->isSeparator()) {
        names << (action->objectName().isEmpty() ? action->text() : action->objectName());
      }
      if (action->text() ==
          QString::fromUtf8(SaveLogText.data(), static_cast<qsizetype>(SaveLogText.size()))) {
        save = action;
      }
    }
    if (save != nullptr) {
      save->trigger();
    }
    menu->close();
    *entries = names;
  });
  const QPoint inside(5, 5);
  QContextMenuEvent event(QContextMenuEvent::Mouse, inside, editor.viewport()->mapToGlobal(inside));
  QApplication::sendEvent(editor.viewport(), &event);
  if (!QTest::qWaitFor([&] { return entries->has_value(); })) {
    return {};
  }
  return entries->value_or(QStringList());
}

// A log area fed by a LogView, with the saving's prompts answered by the test.
struct SavingLog {
  SavingLog() {
    Editor.show();
    Menu.SetPrompts({
        .AskFileName =
            [this](QWidget*) {
              ++Asked;
              PendingWhenAsked = Log.Pending();
              return FileName;
            },
        .ShowFailure = [this](QWidget*, const QString& message) { Failures << message; },
    });
  }

  QPlainTextEdit Editor;
  LogView Log{&Editor};
  LogSaveMenu Menu{&Editor, Log};
  QString FileName;
  int Asked = 0;
  bool PendingWhenAsked = false;
  QStringList Failures;
};

// A client of the test's own on the form's X server, as a pager is: it reads what the window
// manager made of a window and moves it as its user does.
class XClient {
 public:
  XClient() : connection_(xcb_connect(nullptr, nullptr), xcb_disconnect) {}

  bool Connected() const { return xcb_connection_has_error(connection_.get()) == 0; }

  // The frame of top-level `window` in the screen's pixels: the client's place widened by the
  // extents the window manager gives the frame. Empty while unframed.
  QRect Frame(WId id) const {
    xcb_connection_t* c = connection_.get();
    const auto window = static_cast<xcb_window_t>(id);
    const std::vector<std::uint32_t> extents = Cardinals(window, "_NET_FRAME_EXTENTS");
    const Reply<xcb_get_geometry_reply_t> size(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), std::free);
    const Reply<xcb_translate_coordinates_reply_t> place(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, Root(), 0, 0),
                                        nullptr),
        std::free);
    if (extents.size() != 4 || !size || !place) {
      return {};
    }
    const QRect client(place->dst_x, place->dst_y, size->width, size->height);
    return client.marginsAdded(QMargins(static_cast<int>(extents[0]), static_cast<int>(extents[2]),
                                        static_cast<int>(extents[1]),
                                        static_cast<int>(extents[3])));
  }

  // The window manager's work area of the first desktop, in the screen's pixels.
  QRect WorkArea() const {
    const std::vector<std::uint32_t> area = Cardinals(Root(), "_NET_WORKAREA");
    return area.size() >= 4 ? QRect(static_cast<int>(area[0]), static_cast<int>(area[1]),
                                    static_cast<int>(area[2]), static_cast<int>(area[3]))
                            : QRect();
  }

  // The window manager's top-level windows from the bottom of the stacking order up.
  std::vector<xcb_window_t> Stacking() const {
    return Values(Root(), "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW);
  }

  // The first top-level window named `name` (WM_NAME), 0 when none is.
  xcb_window_t Named(const std::string& name) const {
    xcb_connection_t* c = connection_.get();
    for (const xcb_window_t window : Stacking()) {
      const Reply<xcb_get_property_reply_t> reply(
          xcb_get_property_reply(
              c, xcb_get_property(c, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 64), nullptr),
          std::free);
      if (reply && reply->format == 8 &&
          std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      static_cast<std::size_t>(xcb_get_property_value_length(reply.get()))) ==
              name) {
        return window;
      }
    }
    return 0;
  }

  // Whether `upper` is stacked above `lower`, both listed.
  bool Above(xcb_window_t upper, xcb_window_t lower) const {
    const std::vector<xcb_window_t> order = Stacking();
    const auto up = std::find(order.begin(), order.end(), upper);
    const auto low = std::find(order.begin(), order.end(), lower);
    return up != order.end() && low != order.end() && up > low;
  }

  bool HasState(xcb_window_t window, const char* state) const {
    const std::vector<std::uint32_t> states = Values(window, "_NET_WM_STATE", XCB_ATOM_ATOM);
    return std::find(states.begin(), states.end(), Atom(state)) != states.end();
  }

  // Asks the window manager to put the frame of `window` at `topLeft`, as a pager does for its
  // user (_NET_MOVERESIZE_WINDOW, north-west gravity).
  void Move(WId id, QPoint topLeft) const {
    constexpr std::uint32_t NorthWest = 1;
    constexpr std::uint32_t GivesX = 1U << 8U;
    constexpr std::uint32_t GivesY = 1U << 9U;
    constexpr std::uint32_t FromUser = 2U << 12U;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(id);
    event.type = Atom("_NET_MOVERESIZE_WINDOW");
    event.data.data32[0] = NorthWest | GivesX | GivesY | FromUser;
    event.data.data32[1] = static_cast<std::uint32_t>(topLeft.x());
    event.data.data32[2] = static_cast<std::uint32_t>(topLeft.y());
    xcb_send_event(connection_.get(), 0, Root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection_.get());
  }

 private:
  template <typename T>
  using Reply = std::unique_ptr<T, void (*)(void*)>;

  xcb_window_t Root() const {
    return xcb_setup_roots_iterator(xcb_get_setup(connection_.get())).data->root;
  }

  xcb_atom_t Atom(const char* name) const {
    xcb_connection_t* c = connection_.get();
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
        std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  }

  // The values of a CARDINAL property of `window`; none when it has none.
  std::vector<std::uint32_t> Cardinals(xcb_window_t window, const char* name) const {
    return Values(window, name, XCB_ATOM_CARDINAL);
  }

  // The 32-bit values of a property of `window` of type `type`; none when it has none.
  std::vector<std::uint32_t> Values(xcb_window_t window, const char* name, xcb_atom_t type) const {
    xcb_connection_t* c = connection_.get();
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, Atom(name), type, 0, 4096),
                               nullptr),
        std::free);
    if (!reply || reply->format != 32) {
      return {};
    }
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
  }

  std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection_;
};

// The frame of `window` once it lies inside `area`, or as it is when that takes too long.
QRect FrameOnceInside(const XClient& x, WId window, const QRect& area) {
  QRect frame;
  // The caller checks the frame it gets.
  static_cast<void>(QTest::qWaitFor([&] {
    frame = x.Frame(window);
    return !frame.isEmpty() && area.contains(frame);
  }));
  return frame;
}

// On X under a window manager, as with_window_manager.sh runs the form's tests.
bool UnderAWindowManager() {
  return QGuiApplication::platformName() == QStringLiteral("xcb") &&
         !qEnvironmentVariableIsEmpty("VELMORA_TEST_WINDOW_MANAGER");
}

QString Described(const QRect& rect) {
  return QStringLiteral("%1,%2 %3x%4")
      .arg(rect.x())
      .arg(rect.y())
      .arg(rect.width())
      .arg(rect.height());
}

}  // namespace

class ProgressFormTest : public QObject {
  Q_OBJECT

 private slots:
  void designMatchesTheForm();
  void windowLiesWhollyOnItsScreen();
  void askingToFloatKeepsTheDesignedBorder();
  void ownTitleBarHasNoMinimiseButton();
  void framedWindowLiesWhollyInTheWorkArea();
  void windowMovedOnceFramedStaysWhereItIsPut();
  void tasksOwnWindowIsNotCoveredByTheWindow();
  void runShowsEveryTaskAndClosesItself();
  void quickTasksAreDrawnOnceAFrame();
  void demonstrationPausesHoldNoTurnOfTheWindow();
  void closeRefusedWhileTasksRun();
  void screenReaderFindsNamesAndTheProgress();
  void progressTipTellsElapsedAndLeft();
  void logShowingKeepsTheWindowOpen();
  void keptOpenAfterAFailureWithTheSummaryAndTheLog();
  void chord_data();
  void chord();
  void shiftPressedWhileHoldingCtrlToggles();
  void keysTypedIntoTheLogEditIt();
  void strictReadErrorGoesToTheBox();
  void unusableDocumentClosesAtOnce();
  void errorBoxOffersToIgnoreOrEnd();
  void textHeadCutsBetweenCharacters_data();
  void textHeadCutsBetweenCharacters();
  void captionsShowTextsAsTheyAre_data();
  void captionsShowTextsAsTheyAre();
  void longTextsAreElidedToTheDesignedWindow_data();
  void longTextsAreElidedToTheDesignedWindow();
  void logViewTurnsCrLfIntoLineBreaks();
  void logViewShowsBadBytesAsReplacement();
  void logViewKeepsOrderAndCharactersAcrossSlices();
  void logViewClearDropsPendingLines();
  void logViewReplacesTheOpenLineInPlace();
  void logViewCutsAVeryLongLineIntoParagraphs();
  void logViewSharesParagraphsAcrossLines();
  void windowReleasedWhileATaskRuns();
  void formLogMenuKeepsQtEntriesAndSaves();
  void savedLogHoldsPendingLinesAsShown();
  void savedLongLineReadsAsItsParagraphs();
  void failedOrCancelledSaveKeepsTheLog();

 private:
  FakeErrorBox errorBox_;
  std::ostringstream errors_;
};

void ProgressFormTest::designMatchesTheForm() {
  HeldRunner runner;
  DocumentFile file(Document(true, R"({"description":"a","command":"x"})"));
  ProgressForm form(file.Arguments(), runner.Runner(), errorBox_, errors_);
  const Ui::ProgressFormLayout& ui = form.Controls();
  QCOMPARE(form.objectName(), QStringLiteral("VisMain"));
  QCOMPARE(form.size(), QSize(541, 187));
  QCOMPARE(form.pos(), QPoint(628, 316));
  const Qt::WindowFlags flags = form.windowFlags();
  QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
  QVERIFY(flags.testFlag(Qt::WindowMaximizeButtonHint));
  QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
  QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
  QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
  // FormCreate has cleared every design-time text.
  QCOMPARE(form.windowTitle(), QString());
  QCOMPARE(ui.LabelMainCaption->text(), QString());
  QCOMPARE(ui.LabelCurrentTask->text(), QString());
  QCOMPARE(Text(form), QString());
  QVERIFY(ui.MemoLog->isHidden());
  QVERIFY(!ui.MemoLog->isReadOnly());
  QCOMPARE(ui.ProgressBarMain->maximum(), 20);
  QCOMPARE(ui.ProgressBarMain->value(), 0);

  form.show();
  QVERIFY(ui.LabelMainCaption->y() < ui.LabelCurrentTask->y());
  QVERIFY(ui.LabelCurrentTask->y() < ui.ProgressBarMain->y());
  QCOMPARE(ui.ProgressBarMain->geometry(), QRect(5, 70, 531, 20));
  QCOMPARE(ui.LabelMainCaption->x(), 5);
  QCOMPARE(ui.LabelCurrentTask->x(), 10);
  ui.MemoLog->show();
  QTRY_COMPARE(ui.MemoLog->geometry(), QRect(5, 95, 531, 87));
  runner.Release();
  form.close();
}

// On each screen the tests run on (CMakeLists.txt gives them screens of 1920x1080 and of
// 1280x720 at 96, 144 and 192 dpi, with the density's scale in VELMORA_EXPECTED_SCALE): the
// frame inside the available geometry, at the designed size and on each axis at the designed
// place or as near it as the screen allows.
void ProgressFormTest::windowLiesWhollyOnItsScreen() {
  HeldRunner runner;
  DocumentFile file(Document(true, R"({"description":"a","command":"x"})"));
  ProgressForm form(file.Arguments(), runner.Runner(), errorBox_, errors_);
  form.show();
  QScreen* screen = form.screen();
  QVERIFY(screen != nullptr);
  const QByteArray scale = qgetenv("VELMORA_EXPECTED_SCALE");
  if (!scale.isEmpty()) {
    QCOMPARE(screen->devicePixelRatio(), scale.toDouble());
  }
  const QRect area = screen->availableGeometry();
  const QRect frame = form.frameGeometry();
  const QSize margins = frame.size() - form.size();
  const QString where = QStringLiteral("frame %1,%2 %3x%4 on %5x%6")
                            .arg(frame.x())
                            .arg(frame.y())
                            .arg(frame.width())
                            .arg(frame.height())
                            .arg(area.width())
                            .arg(area.height());
  QVERIFY2(area.contains(frame), qPrintable(where));
  const QSize designed = QSize(DesignClientWidth, DesignClientHeight) + margins;
  QVERIFY2(designed.width() <= area.width() && designed.height() <= area.height(),
           "every screen of the tests holds the designed frame");
  QCOMPARE(form.size(), QSize(DesignClientWidth, DesignClientHeight));
  QCOMPARE(frame.x(), std::min(DesignLeft, area.x() + area.width() - frame.width()));
  QCOMPARE(frame.y(), std::min(DesignTop, area.y() + area.height() - frame.height()));
  runner.Release();
  form.close();
}

// Fitted before the frame comes, the window is fitted again once it has it, and moved no more
// than that needs: its frame lies at the edges it crossed.
void ProgressFormTest::framedWindowLiesWhollyInTheWorkArea() {
  if (!UnderAWindowManager()) {
    QSKIP("needs X and a window manager: with_window_manager.sh runs it");
  }
  const XClient x;
  QVERIFY(x.Connected());
  HeldRunner runner;
  DocumentFile file(Document(true, R"({"description":"a","command":"wait"})"));
  ProgressForm form(file.Arguments(), runner.Runner(), errorBox_, errors_);
  form.show();
  QCOMPARE(form.screen()->devicePixelRatio(), qgetenv("VELMORA_EXPECTED_SCALE").toDouble());
  const QRect areaOnX = x.WorkArea();
  const QRect frameOnX = FrameOnceInside(x, form.winId(), areaOnX);
  QVERIFY2(areaOnX.contains(frameOnX),
           qPrintable("frame " + Described(frameOnX) + " in " + Described(areaOnX)));
  const QRect area = form.screen()->availableGeometry();
  const QRect frame = form.frameGeometry();
  QVERIFY2(frame.size() != form.size(), "Qt knows the frame");
  QVERIFY2(area.contains(frame), qPrintable(Described(frame) + " in " + Described(area)));
  QCOMPARE(frame.topLeft(), QPoint(std::min(DesignLeft, area.x() + area.width() - frame.width()),
                                   std::min(DesignTop, area.y() + area.height() - frame.height())));
  runner.Release();
  form.close();
}

// A window that the running task shows comes above the progress window, which stays above the
// other windows (one of a process outside the task, shown later); once the task has ended the
// progress window is the topmost again.
void ProgressFormTest::tasksOwnWindowIsNotCoveredByTheWindow() {
  if (!UnderAWindowManager()) {
    QSKIP("needs X and a window manager: with_window_manager.sh runs it");
  }
  const XClient x;
  QVERIFY(x.Connected());
  const test::ScratchPath mark{"velmora_task_window", ".mark"};
  const std::string helper = VELMORA_X_WINDOW;
  DocumentFile file(R"({"title":"t","description":"d","canclose":true,"keepopen":true,"tasks":[)"
                    R"({"description":"asks","command":)" +
                    Json("'" + helper + "' 'task dialog' '" + mark.Path().string() + "'") + "}]}");
  ProgressForm form(file.Arguments(), RunTaskCommand, errorBox_, errors_);
  form.show();
  const auto own = static_cast<xcb_window_t>(form.winId());
  xcb_window_t dialog = 0;
  QTRY_VERIFY_WITH_TIMEOUT((dialog = x.Named("task dialog")) != 0, 10000);
  QTRY_VERIFY(x.Above(dialog, own));
  QVERIFY(x.HasState(own, "_NET_WM_STATE_ABOVE"));
  // Started as the runner starts a task (a process that forks a threaded one trips TSan), but
  // outside any task: in this process's group.
  const std::string markPath = mark.Path().string();
  std::vector<char*> words{const_cast<char*>(helper.c_str()), const_cast<char*>("bystander"),
                           const_cast<char*>(markPath.c_str()), nullptr};
  pid_t bystander = 0;
  QCOMPARE(posix_spawn(&bystander, helper.c_str(), nullptr, nullptr, words.data(), environ), 0);
  xcb_window_t other = 0;
  QTRY_VERIFY_WITH_TIMEOUT((other = x.Named("bystander")) != 0, 10000);
  QTest::qWait(3 * TaskWindowsPeriodMs);
  QVERIFY(x.Above(own, other));
  QVERIFY(x.Above(dialog, own));
  std::ofstream(mark.Path()) << "done";
  QTRY_COMPARE(form.Controls().LabelCurrentTask->text(), QStringLiteral("1 task: 1 succeeded"));
  QTRY_VERIFY(x.Named("task dialog") == 0);
  int status = 0;
  QCOMPARE(waitpid(bystander, &status, 0), bystander);
  QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  QTRY_VERIFY(!x.Stacking().empty() && x.Stacking().back() == own);
  QVERIFY(x.HasState(own, "_NET_WM_STATE_ABOVE"));
  QVERIFY(form.close());
}

// Once framed and fitted, the window stays where its user puts it, past the edges too.
void ProgressFormTest::windowMovedOnceFramedStaysWhereItIsPut() {
  if (!UnderAWindowManager()) {
    QSKIP("needs X and a window manager: with_window_manager.sh runs it");
  }
  const XClient x;
  QVERIFY(x.Connected());
  HeldRunner runner;
  DocumentFile file(Document(true, R"({"description":"a","command":"wait"})"));
  ProgressForm form(file.Arguments(), runner.Runner(), errorBox_, errors_);
  form.show();
  const QRect areaOnX = x.WorkArea();
  const QRect framed = FrameOnceInside(x, form.winId(), areaOnX);
  QVERIFY2(areaOnX.contains(framed), qPrintable(Described(framed)));
  // Half of it past the bottom right corner, as a drag by the title bar may leave it.
  const QPoint put = areaOnX.bottomRight() - QPoint(framed.width() / 2, framed.height() / 2);
  x.Move(form.winId(), put);
  QTRY_COMPARE(x.Frame(form.winId()).topLeft(), put);
  // Long enough for the window manager's answers to reach the form, and any move back of its.
  QTest::qWait(500);
  QCOMPARE(x.Frame(form.winId()).topLeft(), put);
  QVERIFY(!form.screen()->availableGeometry().contains(form.frameGeometry()));
  runner.Release();
  form.close();
}

// A window manager that floats dialogs gets one with the designed buttons; a compositor that
// floats a window of fixed size gets the size fixed while the window maps, and the sizeable
// border back once it is shown.
void ProgressFormTest::askingToFloatKeepsTheDesignedBorder() {
  HeldRunner runner;
  DocumentFile file(Document(true, R"({"description":"a","command":"x"})"));
  {
    ProgressForm form(file.Arguments(), runner.Runner(), errorBox_, errors_);
    form.AskToFloat(FloatRequest::AsDialog);
    const Qt::WindowFlags flags = form.windowFlags();
    QCOMPARE(form.windowType(), Qt::Dialog);
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
  }
  ProgressForm form(file.Arguments(), runner.Runner(), errorBox_, errors_);
  form.AskToFloat(FloatRequest::SizeHeldUntilShown);
  QCOMPARE(form.windowType(), Qt::Window);
  form.show();
  const QWindow* window = form.windowHandle();
  QVERIFY(window != nullptr);
  QCOMPARE(form.size(), QSize(541, 187));
  QCOMPARE(window->minimumSize(), form.size());
  QCOMPARE(window->maximumSize(), form.size());
  QVERIFY(form.minimumSize() != form.maximumSize());
  QTRY_COMPARE(window->maximumSize(), form.maximumSize());
  QCOMPARE(window->minimumSize(), form.minimumSize());
  form.resize(700, 300);
  QTRY_COMPARE(form.size(), QSize(700, 300));
  runner.Release();
  form.close();
}

// Where the compositor draws no title bar: the window's own bar holds the caption, a maximise
// and a close button and nothing else, above the designed client area; the close goes through
// the close query, and the borders size the window unless it is maximised.
void ProgressFormTest::ownTitleBarHasNoMinimiseButton() {
  HeldRunner runner;
  DocumentFile file(Document(false, R"({"description":"a","command":"wait"})"));
  ProgressForm form(file.Arguments(), runner.Runner(), errorBox_, errors_);
  form.UseOwnTitleBar();
  form.AskToFloat(FloatRequest::SizeHeldUntilShown);
  QVERIFY(form.windowFlags().testFlag(Qt::FramelessWindowHint));
  OwnTitleBar* bar = form.TitleBar();
  QVERIFY(bar != nullptr);
  form.show();
  QTRY_VERIFY(runner.Waiting());
  const int height = OwnTitleBar::Height;
  QCOMPARE(form.size(), QSize(541, 187 + height));
  QCOMPARE(bar->geometry(), QRect(0, 0, 541, height));
  QCOMPARE(form.Controls().ProgressBarMain->geometry(), QRect(5, 70 + height, 531, 20));
  QCOMPARE(bar->Caption(), QStringLiteral("Caption é"));

  QStringList buttons;
  for (const QToolButton* button : bar->findChildren<QToolButton*>()) {
    buttons << button->accessibleName();
  }
  QCOMPARE(buttons, QStringList({QStringLiteral("Maximise"), QStringLiteral("Close")}));

  QCOMPARE(bar->EdgesAt(QPoint(0, 0)), Qt::LeftEdge | Qt::TopEdge);
  QCOMPARE(bar->EdgesAt(QPoint(540, 100 + height)), Qt::Edges(Qt::RightEdge));
  QCOMPARE(bar->EdgesAt(QPoint(540, 186 + height)), Qt::RightEdge | Qt::BottomEdge);
  QCOMPARE(bar->EdgesAt(QPoint(270, 100)), Qt::Edges());

  bar->MaximiseButton().click();
  QTRY_VERIFY(form.isMaximized());
  QCOMPARE(bar->MaximiseButton().accessibleName(), QStringLiteral("Restore"));
  QCOMPARE(bar->EdgesAt(QPoint(0, 0)), Qt::Edges());
  bar->MaximiseButton().click();
  QTRY_VERIFY(!form.isMaximized());
  QCOMPARE(bar->MaximiseButton().accessibleName(), QStringLiteral("Maximise"));

  // "canclose" false: the close is refused while the task runs.
  bar->CloseButton().click();
  QVERIFY(form.isVisible());
  runner.Release();
  QTRY_VERIFY(!form.isVisible());
}

void ProgressFormTest::runShowsEveryTaskAndClosesItself() {
  HeldRunner runner;
  DocumentFile file(Document(false, R"({"description":"one","command":"c1"},"text",
    {"description":"two","command":"fail:broken"})"));
  ProgressForm form(file.Arguments(), runner.Runner(), errorBox_, errors_);
  form.show();
  const Ui::ProgressFormLayout& ui = form.Controls();
  QCOMPARE(form.windowTitle(), QStringLiteral("Caption é"));
  QCOMPARE(ui.LabelMainCaption->text(), QStringLiteral("Top label"));
  QCOMPARE(ui.ProgressBarMain->maximum(), 3);
  QTRY_VERIFY(!form.isVisible());
  QCOMPARE(ui.ProgressBarMain->value(), 2);
  QCOMPARE(ui.LabelCurrentTask->text(), QStringLiteral("two"));
  form.Log().Flush();
  QCOMPARE(Text(form), QStringLiteral("===================\nTASK 1 : one\nCOMMAND : c1\nDone.\n"
                                      "With result command:\noutput of c1\nsecond line\n"
                                      "===================\nTASK 2 : two\n"
                                      "COMMAND : fail:broken\nEXCEPTION : broken"));
  QCOMPARE(form.ExitStatus(), FailedExitStatus);
  QVERIFY(errorBox_.messages.empty());
}

// The worker's events run on the worker; what they change is drawn on the window's thread,
// which is woken at most once a frame however many tasks end meanwhile, and the last of each
// change is what shows.
void ProgressFormTest::quickTasksAreDrawnOnceAFrame() {
  class CallCounter : public QObject {
   public:
    bool eventFilter(QObject* watched, QEvent* event) override {
      calls += event->type() == QEvent::MetaCall ? 1 : 0;
      return QObject::eventFilter(watched, event);
    }
    int calls = 0;
  };
  constexpr int Tasks = 2000;
  std::string tasks;
  for (int i = 1; i <= Tasks; ++i) {
    tasks += (i == 1 ? "" : ",") + std::string(R"({"description":"task )") + std::to_string(i) +
             R"(","command":"c"})";
  }
  HeldRunner runner;
  DocumentFile file(Document(false, tasks));
  ProgressForm form(file.Arguments(), runner.Runner(), errorBox_, errors_);
  CallCounter counter;
  form.installEventFilter(&counter);
  const auto start = std::chrono::steady_clock::now();
  form.show();
  QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), 60'000);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  const QScreen* screen = form.screen();
  const double frameMs =
      1000 / (screen != nullptr && screen->refreshRate() > 1 ? screen->refreshRate() : 60);
  // A frame's timer may fire up to 5% early; one call more for the close.
  const double frames =
      std::chrono::duration<double, std::milli>(elapsed).count() / (0.95 * frameMs);
  QVERIFY2(counter.calls <= frames + 2,
           qPrintable(QStringLiteral("%1 calls in %2 frames").arg(counter.calls).arg(frames)));
  QVERIFY(counter.calls < Tasks / 4);
  const Ui::ProgressFormLayout& ui = form.Controls();
  QCOMPARE(ui.ProgressBarMain->value(), Tasks);
  QCOMPARE(ui.LabelCurrentTask->text(), QStringLiteral("task 2000"));
  form.Log().Flush();
  QVERIFY(
      Text(form).endsWith(QStringLiteral("TASK 2000 : task 2000\nCOMMAND : c\nDone.\n"
                                         "With result command:\noutput of c\nsecond line")));
  QCOMPARE(form.ExitStatus(), SucceededExitStatus);
}

// A demonstration pauses a second on the worker after each task, holding the controller; the
// window's loop keeps turning meanwhile, its tooltip's tick included.
void ProgressFormTest::demonstrationPausesHoldNoTurnOfTheWindow() {
  ProgressForm form(
      {"velmora", "demo"},
      [](const std::string& command) {
        // The first pause then covers the tooltip's first tick.
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        return command;
      },
      errorBox_, errors_);
  QElapsedTimer sinceTurn;
  qint64 longest = 0;
  QTimer turns;
  connect(&turns, &QTimer::timeout, [&] { longest = std::max(longest, sinceTurn.restart()); });
  form.show();
  sinceTurn.start();
  turns.start(20);
  QTest::qWait(1800);
  QVERIFY2(longest < 400, qPrintable(QStringLiteral("the loop stood for %1 ms").arg(longest)));
  QVERIFY(form.Controls().LabelCurrentTask->text().size() > 0);
}

void ProgressFormTest::closeRefusedWhileTasksRun() {
  HeldRunner runner;
  DocumentFile file(Document(false, R"({"description":"a","command":"wait"})"));
  ProgressForm form(file.Arguments(), runner.Runner(), errorBox_, errors_);
  form.show();
  QTRY_VERIFY(runner.Waiting());
  QVERIFY(!form.close());
  QVERIFY(form.isVisible());
  runner.Release();
  QTRY_VERIFY(!form.isVisible());
  QCOMPARE(form.ExitStatus(), SucceededExitStatus);
}

void ProgressFormTest::screenReaderFindsNamesAndTheProgress() {
  HeldRunner runner;
  DocumentFile file(Document(false, R"({"description":"one","command":"c1"},
    {"description":"two","command":"wait"},{"description":"three","command":"c3"})"));
  ProgressForm form(file.Arguments(), runner.Runner(), errorBox_, errors_);
  const Ui::ProgressFormLayout& ui = form.Controls();
  QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(ui.ProgressBarMain);
  QVERIFY(bar != nullptr);
  QCOMPARE(bar->role(), QAccessible::ProgressBar);
  QCOMPARE(bar->text(QAccessible::Name), QStringLiteral("Progress"));
  QCOMPARE(bar->text(QAccessible::Value), QStringLiteral("0 of 20"));

  form.show();
  QTRY_VERIFY(runner.Waiting());
  QTRY_COMPARE(bar->text(QAccessible::Value), QStringLiteral("2 of 3"));
  QAccessibleValueInterface* value = bar->valueInterface();
  QVERIFY(value != nullptr);
  QCOMPARE(value->currentValue().toInt(), 2);
  QCOMPARE(value->minimumValue().toInt(), 0);
  QCOMPARE(value->maximumValue().toInt(), 3);
  // The value as text too, which is what reaches AT-SPI, read whole and in part.
  QAccessibleTextInterface* text = bar->textInterface();
  QVERIFY(text != nullptr);
  QCOMPARE(text->characterCount(), 6);
  QCOMPARE(text->text(0, -1), QStringLiteral("2 of 3"));
  QCOMPARE(text->text(2, 4), QStringLiteral("of"));
  QCOMPARE(text->text(4, 100), QStringLiteral(" 3"));
  QCOMPARE(text->text(5, 2), QString());
  // The bar itself still draws no text.
  QVERIFY(!ui.ProgressBarMain->isTextVisible());
  QCOMPARE(ui.ProgressBarMain->format(), QStringLiteral("%p%"));

  QAccessibleInterface* log = QAccessible::queryAccessibleInterface(ui.MemoLog);
  QVERIFY(log != nullptr);
  QCOMPARE(log->text(QAccessible::Name), QStringLiteral("Log"));
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&form);
  QVERIFY(window != nullptr);
  QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Caption é"));
  for (ElidedLabel* label : {ui.LabelMainCaption, ui.LabelCurrentTask}) {
    QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), label->text());
  }
  runner.Release();
  QTRY_VERIFY(!form.isVisible());
  QCOMPARE(bar->text(QAccessible::Value), QStringLiteral("3 of 3"));
}

// Renewed every second while a task runs: the tooltip and the accessible description. The
// first task of a run has no estimate yet; the second has the first one's duration.
void ProgressFormTest::progressTipTellsElapsedAndLeft() {
  struct Case {
    std::string Tasks;
    QString Tip;
  };
  const Case cases[] = {
      {R"({"description":"a","command":"wait"},{"description":"b","command":"x"})",
       QStringLiteral("^Task 1 of 2, elapsed 0:0\\d, time left not known yet$")},
      {R"({"description":"a","command":"x"},{"description":"b","command":"wait"})",
       QStringLiteral("^Task 2 of 2, elapsed 0:0\\d, about 0:0\\d left$")},
  };
  for (const Case& c : cases) {
    HeldRunner runner;
    DocumentFile file(Document(true, c.Tasks));
    ProgressForm form(file.Arguments(), runner.Runner(), errorBox_, errors_);
    const QProgressBar& bar = *form.Controls().ProgressBarMain;
    QCOMPARE(bar.toolTip(), QString());
    form.show();
    QTRY_VERIFY(runner.Waiting());
    QTRY_VERIFY(!bar.toolTip().isEmpty());
    QVERIFY2(QRegularExpression(c.Tip).match(bar.toolTip()).hasMatch(), qPrintable(bar.toolTip()));
    QCOMPARE(bar.accessibleDescription(), bar.toolTip());
    runner.Release();
    QTRY_VERIFY(!form.isVisible());
  }
}

// Hidden, the log area lays nothing out: its lines wait until it is shown, then go in; shown,
// it keeps the window open after the run.
void ProgressFormTest::logShowingKeepsTheWindowOpen() {
  HeldRunner runner;
  DocumentFile file(Document(false, R"({"description":"a","command":"wait"})"));
  ProgressForm form(file.Arguments(), runner.Runner(), errorBox_, errors_);
  form.show();
  QTRY_VERIFY(runner.Waiting());
  QTest::qWait(3 * static_cast<int>(LogFeed::GatherDelay.count()));
  QVERIFY(form.Log().Pending());
  QCOMPARE(Text(form), QString());
  KeyDown(form, Qt::Key_L, Qt::ShiftModifier | Qt::ControlModifier);
  QVERIFY(form.Controls().MemoLog->isVisible());
  QTRY_VERIFY(!form.Log().Pending());
  QCOMPARE(Text(form), QStringLiteral("===================\nTASK 1 : a\nCOMMAND : wait"));
  runner.Release();
  // The walk's end follows the task's at once.
  QTRY_VERIFY(Text(form).endsWith(QStringLiteral("output of wait\nsecond line")));
  QTest::qWait(50);
  QVERIFY(form.isVisible());
  QVERIFY(form.close());
}

// "keepopen": "failure": the worker's end shows the log area (from the worker, drawn on the
// window's thread) and the summary in the task label; the user closes the window.
void ProgressFormTest::keptOpenAfterAFailureWithTheSummaryAndTheLog() {
  HeldRunner runner;
  DocumentFile file(R"({"title":"t","description":"d","canclose":false,"keepopen":"failure",
    "tasks":[{"description":"a","command":"c1"},{"description":"b","command":"fail:broken"}]})");
  ProgressForm form(file.Arguments(), runner.Runner(), errorBox_, errors_);
  form.show();
  const Ui::ProgressFormLayout& ui = form.Controls();
  QTRY_COMPARE(ui.LabelCurrentTask->text(), QStringLiteral("2 tasks: 1 succeeded, 1 failed"));
  QTRY_VERIFY(ui.MemoLog->isVisible());
  QTRY_VERIFY(Text(form).endsWith(QStringLiteral("EXCEPTION : broken")));
  QTest::qWait(50);
  QVERIFY(form.isVisible());
  QVERIFY(form.close());
  QCOMPARE(form.ExitStatus(), FailedExitStatus);
}

void ProgressFormTest::chord_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<bool>("shownBefore");
  QTest::addColumn<bool>("shownAfter");
  const int shiftCtrl = int{Qt::ShiftModifier | Qt::ControlModifier};
  QTest::newRow("Ctrl+Shift+A shows") << int{Qt::Key_A} << shiftCtrl << false << true;
  QTest::newRow("Ctrl+Shift+A again hides") << int{Qt::Key_A} << shiftCtrl << true << false;
  QTest::newRow("A alone hides") << int{Qt::Key_A} << 0 << true << false;
  QTest::newRow("Ctrl+Alt+Shift+A hides")
      << int{Qt::Key_A} << (shiftCtrl | int{Qt::AltModifier}) << true << false;
  QTest::newRow("Ctrl+Alt+Shift+A keeps it hidden")
      << int{Qt::Key_A} << (shiftCtrl | int{Qt::AltModifier}) << false << false;
  QTest::newRow("Meta+Ctrl+Shift+A hides")
      << int{Qt::Key_A} << (shiftCtrl | int{Qt::MetaModifier}) << true << false;
  QTest::newRow("Shift+A hides") << int{Qt::Key_A} << int{Qt::ShiftModifier} << true << false;
}

void ProgressFormTest::chord() {
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(bool, shownBefore);
  QFETCH(bool, shownAfter);
  HeldRunner runner;
  DocumentFile file(Document(true, R"({"description":"a","command":"wait"})"));
  ProgressForm form(file.Arguments(), runner.Runner(), errorBox_, errors_);
  form.show();
  form.setFocus();
  if (shownBefore) {
    KeyDown(form, Qt::Key_L, Qt::ShiftModifier | Qt::ControlModifier);
  }
  QCOMPARE(form.Controls().MemoLog->isVisible(), shownBefore);
  KeyDown(form, key, Qt::KeyboardModifiers(modifiers));
  QCOMPARE(form.Controls().MemoLog->isVisible(), shownAfter);
  runner.Release();
  form.close();
}

void ProgressFormTest::shiftPressedWhileHoldingCtrlToggles() {
  // X11 reports a modifier key's own key-down without its modifier.
  QCOMPARE(ShiftStateOf(Qt::Key_Shift, Qt::ControlModifier, Qt::NoButton),
           ShiftKey::Shift | ShiftKey::Ctrl);
  QCOMPARE(ShiftStateOf(Qt::Key_Control, Qt::ShiftModifier, Qt::NoButton),
           ShiftKey::Shift | ShiftKey::Ctrl);
  QCOMPARE(ShiftStateOf(Qt::Key_A, Qt::ShiftModifier | Qt::ControlModifier, Qt::LeftButton),
           ShiftKey::Shift | ShiftKey::Ctrl | ShiftKey::Other);
  QCOMPARE(ShiftStateOf(Qt::Key_Alt, Qt::ShiftModifier | Qt::ControlModifier, Qt::NoButton),
           ShiftKey::Shift | ShiftKey::Ctrl | ShiftKey::Alt);
  QCOMPARE(ShiftStateOf(Qt::Key_5, Qt::KeypadModifier, Qt::NoButton), ShiftState{0});

  HeldRunner runner;
  DocumentFile file(Document(true, R"({"description":"a","command":"wait"})"));
  ProgressForm form(file.Arguments(), runner.Runner(), errorBox_, errors_);
  form.show();
  QTest::keyPress(&form, Qt::Key_Shift, Qt::ControlModifier);
  QVERIFY(form.Controls().MemoLog->isVisible());
  QTest::keyRelease(&form, Qt::Key_Shift, Qt::ControlModifier);
  // Typed on a keyboard, Ctrl+Shift+A is three key-downs: Shift alone (hides), Ctrl with
  // Shift held (toggles: shows) and A with both held (toggles again: hides).
  form.Controls().MemoLog->show();
  QTest::keyPress(&form, Qt::Key_Shift);
  QVERIFY(form.Controls().MemoLog->isHidden());
  QTest::keyPress(&form, Qt::Key_Control, Qt::ShiftModifier);
  QVERIFY(form.Controls().MemoLog->isVisible());
  QTest::keyPress(&form, Qt::Key_A, Qt::ShiftModifier | Qt::ControlModifier);
  QVERIFY(form.Controls().MemoLog->isHidden());
  runner.Release();
  form.close();
}

// Once the user has clicked into the log, its keys are its own: chords do not toggle it.
void ProgressFormTest::keysTypedIntoTheLogEditIt() {
  HeldRunner runner;
  DocumentFile file(Document(true, R"({"description":"a","command":"wait"})"));
  ProgressForm form(file.Arguments(), runner.Runner(), errorBox_, errors_);
  form.show();
  form.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&form));
  QPlainTextEdit* memo = form.Controls().MemoLog;
  KeyDown(form, Qt::Key_A, Qt::ShiftModifier | Qt::ControlModifier);
  QVERIFY(memo->isVisible());
  QTest::mouseClick(memo->viewport(), Qt::LeftButton);
  QTRY_VERIFY(memo->hasFocus());
  QTest::keyClick(memo, Qt::Key_A, Qt::ShiftModifier | Qt::ControlModifier);
  QTest::keyClick(memo, Qt::Key_Escape);
  QTest::keyClicks(memo, "xy");
  QVERIFY(memo->isVisible());
  QVERIFY(memo->toPlainText().contains(QStringLiteral("xy")));
  runner.Release();
  form.close();
}

void ProgressFormTest::strictReadErrorGoesToTheBox() {
  HeldRunner runner;
  FakeErrorBox box;
  DocumentFile file(Document(false, R"({"description":"a","command":"x"})", false));
  ProgressForm form(file.Arguments(), runner.Runner(), box, errors_);
  form.show();
  QCOMPARE(box.messages, (std::vector<std::string>{"[description] property not found"}));
  QCOMPARE(form.windowTitle(), QStringLiteral("Caption é"));
  QCOMPARE(form.Controls().LabelMainCaption->text(), QString());
  QTest::qWait(50);
  QCOMPARE(Text(form), QString());
  QVERIFY(form.isVisible());
  QVERIFY(form.close());
  QCOMPARE(form.ExitStatus(), NoDocumentExitStatus);
}

void ProgressFormTest::unusableDocumentClosesAtOnce() {
  HeldRunner runner;
  FakeErrorBox box;
  std::ostringstream errors;
  DocumentFile file("{}");
  ProgressForm form(file.Arguments(), runner.Runner(), box, errors);
  form.show();
  QTRY_VERIFY(!form.isVisible());
  QVERIFY(box.messages.empty());
  QCOMPARE(form.ExitStatus(), NoDocumentExitStatus);
}

void ProgressFormTest::errorBoxOffersToIgnoreOrEnd() {
  for (const bool ignore : {true, false}) {
    QStringList buttons;
    QString shown;
    // Answers the box once it is up, as a user would.
    QTimer answer;
    answer.setInterval(10);
    connect(&answer, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) {
        return;
      }
      answer.stop();
      shown = box->text();
      for (QAbstractButton* button : box->buttons()) {
        buttons << button->text();
      }
      box->buttons().at(ignore ? 0 : 1)->click();
    });
    answer.start();
    MessageErrorBox box;
    QCOMPARE(box.IgnoreError("[title] property not found"), ignore);
    QCOMPARE(shown, QStringLiteral("[title] property not found"));
    QCOMPARE(buttons, (QStringList{QStringLiteral("&Ignore"), QStringLiteral("&End the program")}));
  }
}

void ProgressFormTest::textHeadCutsBetweenCharacters_data() {
  QTest::addColumn<QByteArray>("utf8");
  QTest::addColumn<int>("maxUnits");
  QTest::addColumn<QString>("head");
  QTest::addColumn<bool>("cut");
  const QString smile = QString::fromUtf8("\xf0\x9f\x98\x80");
  QTest::newRow("short text whole") << QByteArray("abc") << 5 << QStringLiteral("abc") << false;
  QTest::newRow("exact length") << QByteArray("abc") << 3 << QStringLiteral("abc") << false;
  QTest::newRow("cut") << QByteArray("abcdef") << 2 << QStringLiteral("ab") << true;
  QTest::newRow("nothing asked") << QByteArray("abc") << 0 << QString() << true;
  QTest::newRow("empty") << QByteArray() << 4 << QString() << false;
  // Three-byte characters: the bytes decoded end inside one.
  QTest::newRow("euro signs") << QByteArray("\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac") << 2
                              << QString::fromUtf8("\xe2\x82\xac\xe2\x82\xac") << true;
  // A surrogate pair is kept whole or left out.
  QTest::newRow("pair left out") << QByteArray("a\xf0\x9f\x98\x80") << 2 << QStringLiteral("a")
                                 << true;
  QTest::newRow("pair kept") << QByteArray("a\xf0\x9f\x98\x80") << 3
                             << (QStringLiteral("a") + smile) << false;
  QTest::newRow("invalid bytes") << (QByteArray("\xff\xfe") + "ab") << 3
                                 << (QString(2, QChar(0xFFFD)) + QStringLiteral("a")) << true;
}

void ProgressFormTest::textHeadCutsBetweenCharacters() {
  QFETCH(QByteArray, utf8);
  QFETCH(int, maxUnits);
  QFETCH(QString, head);
  QFETCH(bool, cut);
  const TextHead result =
      Utf8Head(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), maxUnits);
  QCOMPARE(result.Text, head);
  QCOMPARE(result.Cut, cut);
}

// Texts that look like markup, Qt's window-modified mark or several lines show as they are.
void ProgressFormTest::captionsShowTextsAsTheyAre_data() {
  QTest::addColumn<QString>("title");
  QTest::addColumn<QString>("description");
  QTest::addColumn<QString>("mainShown");
  QTest::addColumn<QString>("toolTip");
  QTest::newRow("markup") << QStringLiteral("<b>Set-up</b>")
                          << QStringLiteral("<b>bold</b> <font color=white>hidden</font>")
                          << QStringLiteral("<b>bold</b> <font color=white>hidden</font>")
                          << QString();
  QTest::newRow("image") << QStringLiteral("Set-up [*]")
                         << QStringLiteral("<img src=\"/etc/hostname\"> & &amp;")
                         << QStringLiteral("<img src=\"/etc/hostname\"> & &amp;") << QString();
  QTest::newRow("modified marks") << QStringLiteral("[*][*] a[*]b [*] [[*]] [*")
                                  << QStringLiteral("[*]") << QStringLiteral("[*]") << QString();
  QTest::newRow("line breaks") << QStringLiteral("Set-up")
                               << QStringLiteral("first line\r\nsecond\nthird  <i>x</i>")
                               << QStringLiteral("first line second third  <i>x</i>")
                               << QStringLiteral("first line\nsecond\nthird  <i>x</i>");
}

void ProgressFormTest::captionsShowTextsAsTheyAre() {
  QFETCH(QString, title);
  QFETCH(QString, description);
  QFETCH(QString, mainShown);
  QFETCH(QString, toolTip);
  HeldRunner runner;
  DocumentFile file(TextDocument(title.toStdString(), description.toStdString(), "<u>task</u>"));
  ProgressForm form(file.Arguments(), runner.Runner(), errorBox_, errors_);
  form.show();
  QTRY_VERIFY(runner.Waiting());
  const Ui::ProgressFormLayout& ui = form.Controls();
  QCOMPARE(TitleShown(form), title);
  QCOMPARE(QAccessible::queryAccessibleInterface(&form)->text(QAccessible::Name), title);
  for (const QLabel* label : {ui.LabelMainCaption, ui.LabelCurrentTask}) {
    QCOMPARE(label->textFormat(), Qt::PlainText);
  }
  QCOMPARE(ui.LabelMainCaption->text(), mainShown);
  QTRY_COMPARE(ui.LabelCurrentTask->text(), QStringLiteral("<u>task</u>"));
  QCOMPARE(ToolTipShown(*ui.LabelMainCaption), toolTip);
  runner.Release();
  form.close();
}

// Long texts keep the window at its designed size: the labels show them elided to their width
// (again after every resize) and the tooltip holds their start; a title is cut too.
void ProgressFormTest::longTextsAreElidedToTheDesignedWindow_data() {
  QTest::addColumn<std::string>("piece");
  QTest::addColumn<int>("pieces");
  QTest::newRow("100 kB") << std::string("x") << 100'000;
  QTest::newRow("7 MB in lines of two-byte characters")
      << std::string("\xc3\xa9\xc3\xa9\xc3\xa9\n") << 1'000'000;
}

void ProgressFormTest::longTextsAreElidedToTheDesignedWindow() {
  QFETCH(std::string, piece);
  QFETCH(int, pieces);
  std::string text;
  text.reserve(piece.size() * static_cast<std::size_t>(pieces));
  for (int i = 0; i < pieces; ++i) {
    text += piece;
  }
  HeldRunner runner;
  DocumentFile file(TextDocument(text, text, text));
  ProgressForm form(file.Arguments(), runner.Runner(), errorBox_, errors_);
  form.show();
  QTRY_VERIFY(runner.Waiting());
  // The running task's caption is set when the window's first held frame ends.
  QTRY_VERIFY(!form.Controls().LabelCurrentTask->text().isEmpty());
  QCOMPARE(form.size(), QSize(541, 187));
  QVERIFY(form.minimumSizeHint().width() < 541);
  QCOMPARE(form.Controls().ProgressBarMain->geometry(), QRect(5, 70, 531, 20));
  const QString start =
      QString::fromUtf8(text.substr(0, 3 * ElidedLabel::ShownUnits)).replace(u'\n', u' ');
  // The caption keeps the title's first 1024 characters.
  QVERIFY(TitleShown(form).size() <= 1024 + 1);
  QVERIFY(TitleShown(form).endsWith(QChar(0x2026)));
  for (const QLabel* label : {form.Controls().LabelMainCaption, form.Controls().LabelCurrentTask}) {
    for (const int width : {541, 300, 900}) {
      form.resize(width, 187);
      QApplication::processEvents();
      const QString shown = label->text();
      QVERIFY2(shown.size() > 10, qPrintable(shown));
      QVERIFY(start.startsWith(shown.chopped(1)));
      QVERIFY(shown.endsWith(QChar(0x2026)));
      QVERIFY(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width());
      QCOMPARE(form.width(), width);
    }
    const QString tip = ToolTipShown(*label);
    QVERIFY(tip.endsWith(QChar(0x2026)));
    QVERIFY(tip.size() <= ElidedLabel::ToolTipUnits + 1);
    QVERIFY(tip.count(u'\n') < ElidedLabel::ToolTipLines);
    QVERIFY(QString::fromUtf8(text.substr(0, 4 * ElidedLabel::ToolTipUnits))
                .startsWith(tip.chopped(1)));
  }
  runner.Release();
  form.close();
}

void ProgressFormTest::logViewTurnsCrLfIntoLineBreaks() {
  QPlainTextEdit editor;
  LogView log(&editor);
  log.AppendLine("a\r\nb\nc\r\n");
  log.AppendLine("d");
  QTRY_VERIFY(!log.Pending());
  QCOMPARE(editor.toPlainText(), QStringLiteral("a\nb\nc\n\nd"));
  // What the user sees: five lines, each break a line of its own.
  int shownLines = 0;
  for (QTextBlock block = editor.document()->begin(); block.isValid(); block = block.next()) {
    editor.document()->documentLayout()->blockBoundingRect(block);
    shownLines += block.layout()->lineCount();
  }
  QCOMPARE(shownLines, 5);
  QVERIFY(!editor.document()->isUndoRedoEnabled());
}

void ProgressFormTest::logViewShowsBadBytesAsReplacement() {
  QPlainTextEdit editor;
  LogView log(&editor);
  log.AppendLine(std::string("ok \xff\xfe end \xc3"));
  log.AppendLine("\xc3\xa9");
  log.Flush();
  const QString replacement(QChar(0xFFFD));
  QCOMPARE(editor.toPlainText(), QStringLiteral("ok ") + replacement + replacement +
                                     QStringLiteral(" end ") + replacement +
                                     QStringLiteral("\n\u00e9"));
}

void ProgressFormTest::logViewKeepsOrderAndCharactersAcrossSlices() {
  QPlainTextEdit editor;
  LogView log(&editor);
  // "é" (2 bytes) and "€" (3 bytes) and CR LF land on every slice boundary in turn; the
  // line is long enough for its shown pages to be given back on the way.
  std::string big;
  while (big.size() < 6 * LogView::SliceBytes + 100) {
    big += "x\xc3\xa9\xe2\x82\xac\r\n";
  }
  log.AppendLine("before");
  log.AppendLine(big);
  log.AppendLine("after");
  QVERIFY(log.Pending());
  QTRY_VERIFY_WITH_TIMEOUT(!log.Pending(), 20000);
  QString expected = QString::fromUtf8(big);
  expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QCOMPARE(editor.toPlainText(), QStringLiteral("before\n") + expected + QStringLiteral("\nafter"));
}

// The live mode's line being written: last, replaced in place however many UTF-16 units its
// characters take, taken back when the line that ends it comes, and kept out of the text while
// a line before it waits.
void ProgressFormTest::logViewReplacesTheOpenLineInPlace() {
  QPlainTextEdit editor;
  LogView log(&editor);
  log.SetOpenLine("10% \xF0\x9F\x93\xA6");
  QCOMPARE(editor.toPlainText(), QStringLiteral("10% \U0001F4E6"));
  log.SetOpenLine("50%");
  QCOMPARE(editor.toPlainText(), QStringLiteral("50%"));
  log.AppendLine("100% \xF0\x9F\x93\xA6");
  log.SetOpenLine("next");
  QCOMPARE(editor.toPlainText(), QString());
  QTRY_VERIFY(!log.Pending());
  QCOMPARE(editor.toPlainText(), QStringLiteral("100% \U0001F4E6\nnext"));
  log.AppendLine("next line");
  log.Flush();
  QCOMPARE(editor.toPlainText(), QStringLiteral("100% \U0001F4E6\nnext line"));
}

void ProgressFormTest::logViewClearDropsPendingLines() {
  QPlainTextEdit editor;
  LogView log(&editor);
  log.AppendLine(std::string(2 * LogView::SliceBytes, 'z'));
  log.Clear();
  log.AppendLine("fresh");
  QTRY_VERIFY(!log.Pending());
  QCOMPARE(editor.toPlainText(), QStringLiteral("fresh"));
}

// The editor lays a paragraph out whole at every insertion, so a line of megabytes must not
// become one paragraph: it is cut every MaxBlockChars characters, never inside a surrogate
// pair, and nothing of it is lost.
void ProgressFormTest::logViewCutsAVeryLongLineIntoParagraphs() {
  QPlainTextEdit editor;
  LogView log(&editor);
  // "first" and its line break share the first paragraph; a 4-byte character (two UTF-16
  // units) straddles the first cut position.
  const std::string first = "first";
  std::string line(LogView::MaxBlockChars - 1 - (first.size() + 1), 'a');
  line += "\xf0\x9f\x98\x80";
  line += std::string(3 * LogView::MaxBlockChars, 'b');
  log.AppendLine(first);
  log.AppendLine(line);
  log.Flush();
  const QTextDocument* document = editor.document();
  QCOMPARE(document->firstBlock().length() - 1, LogView::MaxBlockChars + 1);
  QVERIFY(document->blockCount() >= 4);
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    QVERIFY(block.length() - 1 <= LogView::MaxBlockChars + 1);
    QVERIFY(!block.text().isEmpty() && !block.text().front().isLowSurrogate());
  }
  QString shown = editor.toPlainText();
  QCOMPARE(shown.section(u'\n', 0, 0), QStringLiteral("first"));
  shown = shown.section(u'\n', 1);
  shown.remove(u'\n');
  QCOMPARE(shown, QString::fromUtf8(line));
}

// The six lines of every task arrive as separate lines, in two groups, while the log is hidden:
// they share paragraphs, each line still on its own line and in order.
void ProgressFormTest::logViewSharesParagraphsAcrossLines() {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* editor = new QPlainTextEdit;
  layout->addWidget(editor);
  editor->hide();
  window.show();
  LogView log(editor);
  constexpr int Tasks = 1000;
  QStringList expected;
  for (int task = 1; task <= Tasks; ++task) {
    const std::vector<std::string> lines = {
        "===================",  "TASK " + std::to_string(task) + " : true",
        "COMMAND : true",       "Done.",
        "With result command:", ""};
    for (std::size_t i = 0; i < lines.size(); ++i) {
      log.AppendLine(lines[i]);
      expected << QString::fromStdString(lines[i]);
      if (i == 2 && task % 100 == 0) {
        QTest::qWait(40);
      }
    }
  }
  QTRY_VERIFY(!log.Pending());
  QCOMPARE(editor->toPlainText(), expected.join(u'\n'));
  QVERIFY2(editor->document()->blockCount() <= 6 * Tasks / LogView::LinesPerBlock + 1,
           qPrintable(QString::number(editor->document()->blockCount())));
  // Each line is a line of its own on the screen (none is long enough to wrap).
  int shownLines = 0;
  editor->setLineWrapMode(QPlainTextEdit::NoWrap);
  editor->show();
  for (QTextBlock block = editor->document()->begin(); block.isValid(); block = block.next()) {
    editor->document()->documentLayout()->blockBoundingRect(block);
    shownLines += block.layout()->lineCount();
  }
  QCOMPARE(shownLines, 6 * Tasks);
}

// "canclose" true: the window may go while a task runs; the worker, released afterwards,
// ends without touching the released form, and the running command is not stopped.
void ProgressFormTest::windowReleasedWhileATaskRuns() {
  HeldRunner runner;
  DocumentFile file(Document(true, R"({"description":"a","command":"wait"},
    {"description":"b","command":"never"})"));
  {
    auto form =
        std::make_unique<ProgressForm>(file.Arguments(), runner.Runner(), errorBox_, errors_);
    form->show();
    QTRY_VERIFY(runner.Waiting());
    QVERIFY(form->close());
    QCOMPARE(form->ExitStatus(), FailedExitStatus);
  }
  runner.Release();
  QTRY_VERIFY_WITH_TIMEOUT(runner.AllGone(), 10000);
  QTest::qWait(20);  // a late queued call, if any, would hit the released form now
}

// The form's log area: Qt's own entries stay, the save writes what the log shows.
void ProgressFormTest::formLogMenuKeepsQtEntriesAndSaves() {
  HeldRunner runner;
  DocumentFile file(Document(true, R"({"description":"a","command":"wait"})"));
  ProgressForm form(file.Arguments(), runner.Runner(), errorBox_, errors_);
  form.show();
  QTRY_VERIFY(runner.Waiting());
  // The task's lines are drawn with its caption; the extra line goes after them.
  QTRY_COMPARE(form.Controls().LabelCurrentTask->text(), QStringLiteral("a"));
  QPlainTextEdit* memo = form.Controls().MemoLog;
  memo->show();
  form.Log().AppendLine("extra line");
  const QTemporaryDir folder;
  const QString target = folder.filePath(QStringLiteral("log.txt"));
  form.LogMenu().SetPrompts(
      {.AskFileName = [&](QWidget*) { return target; },
       .ShowFailure = [](QWidget*, const QString& message) { QFAIL(qPrintable(message)); }});
  const QStringList entries = SaveThroughContextMenu(*memo);
  for (const char* standard : {"edit-copy", "select-all", "edit-paste"}) {
    QVERIFY2(entries.contains(QLatin1String(standard)), qPrintable(entries.join(u' ')));
  }
  QCOMPARE(entries.back(), QStringLiteral("Save log as\u2026"));
  QVERIFY(!form.Log().Pending());
  QVERIFY(Text(form).endsWith(QStringLiteral("\nextra line")));
  QCOMPARE(FileBytes(target), Text(form).toStdString());
  runner.Release();
  form.close();
}

// Lines still waiting to be shown are saved too, the grouping's line separators as line breaks,
// the characters as shown (CR LF a break, a bad byte U+FFFD), a no-break space as it is; an
// older file is replaced and no temporary file is left.
void ProgressFormTest::savedLogHoldsPendingLinesAsShown() {
  SavingLog saving;
  const QTemporaryDir folder;
  saving.FileName = folder.filePath(QStringLiteral("out.log"));
  std::ofstream(saving.FileName.toStdString(), std::ios::binary) << "older and longer content";
  const Rows big = ManyRows(8 * LogView::SliceBytes);
  for (const std::string& line :
       {std::string("first"), std::string("two\r\nparts"), std::string("bad \xff end"),
        std::string("no\xc2\xa0"
                    "break"),
        big.Given}) {
    saving.Log.AppendLine(line);
  }
  SaveThroughContextMenu(saving.Editor);
  QCOMPARE(saving.Asked, 1);
  QVERIFY(saving.PendingWhenAsked);
  QVERIFY(saving.Failures.isEmpty());
  const std::string expected =
      "first\ntwo\nparts\nbad \xef\xbf\xbd end\nno\xc2\xa0"
      "break\n" +
      big.Shown;
  const std::string saved = FileBytes(saving.FileName);
  QCOMPARE(saved.size(), expected.size());
  QVERIFY(saved == expected);
  QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
           QStringList{QStringLiteral("out.log")});
}

// A line longer than a paragraph holds shows as several paragraphs, and is saved as it shows.
void ProgressFormTest::savedLongLineReadsAsItsParagraphs() {
  SavingLog saving;
  const QTemporaryDir folder;
  saving.FileName = folder.filePath(QStringLiteral("long.log"));
  saving.Log.AppendLine("first");
  saving.Log.AppendLine(std::string(3 * LogView::MaxBlockChars, 'b'));
  SaveThroughContextMenu(saving.Editor);
  const std::string saved = FileBytes(saving.FileName);
  QCOMPARE(saved, saving.Editor.toPlainText().toStdString());
  QVERIFY(saving.Editor.document()->blockCount() >= 4);
}

// A file that cannot be written is told with its reason, nothing is left behind, and the log
// keeps all it holds, the lines still waiting included; a cancelled dialog writes nothing.
void ProgressFormTest::failedOrCancelledSaveKeepsTheLog() {
  const QTemporaryDir folder;
  struct Case {
    QString Target;
    QString Failure;
  };
  const Case cases[] = {
      {folder.filePath(QStringLiteral("missing/out.log")),
       QStringLiteral("cannot write the log \"%1\": No such file or directory")},
      {folder.path(), QStringLiteral("cannot write the log \"%1\": Is a directory")},
      {QString(), QString()},
  };
  for (const Case& c : cases) {
    SavingLog saving;
    saving.FileName = c.Target;
    saving.Log.AppendLine("shown");
    saving.Log.Flush();
    const Rows pending = ManyRows(4 * LogView::SliceBytes);
    saving.Log.AppendLine(pending.Given);
    saving.Log.AppendLine("last");
    SaveThroughContextMenu(saving.Editor);
    QCOMPARE(saving.Asked, 1);
    QCOMPARE(saving.Failures,
             c.Failure.isEmpty() ? QStringList() : QStringList{c.Failure.arg(c.Target)});
    QVERIFY(saving.Editor.toPlainText().startsWith(QStringLiteral("shown")));
    QTRY_VERIFY_WITH_TIMEOUT(!saving.Log.Pending(), 20000);
    QCOMPARE(saving.Editor.toPlainText(),
             QString::fromStdString("shown\n" + pending.Shown + "\nlast"));
    QVERIFY(QDir(folder.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
  }
}

}  // namespace velmora

QTEST_MAIN(velmora::ProgressFormTest)
#include "progress_form_test.moc"
