// The Win32 form driven by its window messages, under Wine: the document's texts, the
// progress, what a screen reader reads through MSAA, the log lines, the Shift+Ctrl chord, the close
// refusal while tasks run, the self-close at the end, the layout at each screen density and the
// error box's choice.
#include <windows.h>
// After windows.h, whose types it uses.
#include <commctrl.h>
#include <gtest/gtest.h>
#include <oleacc.h>
#include <shellapi.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/exit_status.h"
#include "base/wide_text.h"
#include "helpers/module_path_win32.h"
#include "report/run_report.h"
#include "run/task_command.h"
#include "support/scratch_folder.h"
#include "task_dialog_answer.h"
#include "ui/win32/com_owner.h"
#include "ui/win32/progress_window.h"
#include "ui/win32/task_dialog_error_box.h"
#include "win32_window_text.h"

namespace velmora {

// For the layouts' failures, in pixels rather than bytes.
void PrintTo(const ControlPlace& place, std::ostream* out) {
  *out << place.Left << "," << place.Top << " " << place.Width << "x" << place.Height;
}

void PrintTo(const FormLayout& layout, std::ostream* out) {
  for (const ControlPlace* place :
       {&layout.MainCaption, &layout.CurrentTask, &layout.Progress, &layout.Log}) {
    PrintTo(*place, out);
    *out << "; ";
  }
}

namespace {

class NoErrorBox : public IErrorBox {
 public:
  bool IgnoreError(const std::string& /*message*/) override { return true; }
};

// Runs the message loop until `done` holds or the window is gone; false when it took too long
// (a guard against a hang, not a measure).
bool PumpUntil(const std::function<bool()>& done) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  MSG message{};
  while (!done()) {
    if (std::chrono::steady_clock::now() > giveUp) {
      return false;
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message != WM_QUIT) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
    }
  }
  return true;
}

void HoldKeys(std::initializer_list<int> keys) {
  BYTE state[256] = {};
  for (int key : keys) {
    state[key] = 0x80;
  }
  SetKeyboardState(state);
}

VARIANT Self() {
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  return self;
}

// A BSTR answer as text; "(none)" when the call failed or gave nothing.
std::wstring TextOfAnswer(HRESULT result, BSTR answer) {
  const std::unique_ptr<OLECHAR, decltype(&SysFreeString)> owned(answer, &SysFreeString);
  if (result != S_OK || answer == nullptr) {
    return L"(none)";
  }
  return std::wstring(answer, SysStringLen(answer));
}

// The client area's accessible object as a screen reader gets it from the window.
ComOwner<IAccessible> ClientObject(HWND window) {
  ComOwner<IAccessible> object;
  EXPECT_EQ(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT),
                                       __uuidof(IAccessible), object.Receive()),
            S_OK);
  return object;
}

std::wstring NameOf(const ComOwner<IAccessible>& object) {
  BSTR name = nullptr;
  const HRESULT result = object ? object->get_accName(Self(), &name) : E_POINTER;
  return TextOfAnswer(result, name);
}

std::wstring ValueOf(const ComOwner<IAccessible>& object) {
  BSTR value = nullptr;
  const HRESULT result = object ? object->get_accValue(Self(), &value) : E_POINTER;
  return TextOfAnswer(result, value);
}

class FormFixture : public ::testing::Test {
 protected:
  void SetUp() override { InitCommonControls(); }
  void TearDown() override { HoldKeys({}); }

  std::vector<std::string> Arguments(bool canClose) {
    return Arguments(std::string(R"({"title":"Title & caption","description":"Main & text",)") +
                     R"("canclose":)" + (canClose ? "true" : "false") + "," + TwoTasks);
  }
  std::vector<std::string> Arguments(const std::string& document) {
    std::ofstream(document_.Path()) << document;
    return {"velmora.exe", "--json=" + document_.Path().string()};
  }

  static constexpr const char* TwoTasks = R"("tasks":[{"description":"first","command":"one"},)"
                                          R"({"description":"second","command":"two"}]})";

  // A test program beside this one (Wine's paths are not the build's), as UTF-8.
  static std::string TestProgram(const char* relativePath) {
    return Utf8FromWide(
        (std::filesystem::path(test_programs::ModulePath()).parent_path() / relativePath)
            .lexically_normal()
            .wstring());
  }
  // A document of one task running `command`, with the top-level members `members` (JSON text
  // that ends in a comma).
  std::vector<std::string> OneTask(const std::string& members, const std::string& command) {
    std::string json = R"({"title":"t","description":"d","canclose":true,)" + members +
                       R"("tasks":[{"description":"task","command":")";
    for (const char c : command) {
      json += c == '\\' || c == '"' ? std::string("\\") + c : std::string(1, c);
    }
    return Arguments(json + R"("}]})");
  }

  test::ScratchPath document_{"velmora_win32_form", ".json"};
  NoErrorBox errorBox_;
  std::ostringstream errors_;
  std::vector<std::string> ran_;
};

TEST_F(FormFixture, ShowsTheDocumentRunsItsTasksAndStaysOpenWithTheLogShowing) {
  std::atomic<int> finished{0};
  // The last task waits for the chord: quick tasks could otherwise end the run, and close the
  // window, before the test has pressed it.
  std::atomic<bool> pressed{false};
  ProgressWindow form(
      Arguments(true),
      [this, &finished, &pressed](const std::string& command) {
        while (command == "two" && !pressed) {
          Sleep(5);
        }
        ran_.push_back(command);
        ++finished;
        return "output of " + command;
      },
      errorBox_, errors_);
  const ProgressWindow::Controls& controls = form.ControlWindows();
  // The design-time texts are cleared at creation; the log area is hidden.
  EXPECT_EQ(TextOf(controls.MainCaption), L"");
  EXPECT_EQ(TextOf(controls.CurrentTask), L"");
  EXPECT_FALSE(IsWindowVisible(controls.Log));
  EXPECT_TRUE(GetWindowLongW(form.Window(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_FALSE(GetWindowLongW(form.Window(), GWL_STYLE) & WS_MINIMIZEBOX);
  EXPECT_TRUE(GetWindowLongW(form.Window(), GWL_STYLE) & WS_THICKFRAME);
  // This test program carries the application's icon, MAINICON, as velmora.exe does.
  EXPECT_NE(GetClassLongPtrW(form.Window(), GCLP_HICON), 0U);
  EXPECT_NE(GetClassLongPtrW(form.Window(), GCLP_HICONSM), 0U);

  form.Show();
  EXPECT_EQ(TextOf(form.Window()), L"Title & caption");
  EXPECT_EQ(TextOf(controls.MainCaption), L"Main & text");
  // Shift+Ctrl shows the log; with it showing the window stays open at the end.
  HoldKeys({VK_SHIFT, VK_CONTROL});
  SendMessageW(form.Window(), WM_KEYDOWN, VK_CONTROL, 0);
  EXPECT_TRUE(IsWindowVisible(controls.Log));
  pressed = true;
  ASSERT_TRUE(PumpUntil([&] { return finished == 2 && !form.Log().Pending(); }));
  ASSERT_TRUE(PumpUntil([&] { return SendMessageW(controls.Progress, PBM_GETPOS, 0, 0) == 2; }));
  EXPECT_EQ(ran_, (std::vector<std::string>{"one", "two"}));
  ASSERT_TRUE(form.Exists());
  // The runner has returned by now, but its task's end may still be on its way to the window.
  ASSERT_TRUE(
      PumpUntil([&] { return TextOf(controls.Log).find(L"output of two") != std::wstring::npos; }));
  const std::wstring log = TextOf(controls.Log);
  EXPECT_NE(log.find(L"output of one"), std::wstring::npos) << "log: " << log.size();
  EXPECT_NE(log.find(L"output of two"), std::wstring::npos);

  // Shift+Ctrl+Alt is not the chord: any other key-down hides the log.
  HoldKeys({VK_SHIFT, VK_CONTROL, VK_MENU});
  SendMessageW(form.Window(), WM_KEYDOWN, 'A', 0);
  EXPECT_FALSE(IsWindowVisible(controls.Log));
  HoldKeys({});
  // After the end a close is allowed.
  SendMessageW(form.Window(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(form.Exists());
  EXPECT_EQ(form.ExitStatus(), 0);
}

TEST_F(FormFixture, AScreenReaderFindsTheNamesAndTheProgress) {
  std::atomic<bool> release{false};
  std::atomic<bool> waiting{false};
  ProgressWindow form(
      Arguments(std::string(R"({"title":"Caption","description":"Main","canclose":false,)") +
                R"("tasks":[{"description":"first","command":"one"},)"
                R"({"description":"second","command":"wait"},)"
                R"({"description":"third","command":"three"}]})"),
      [&](const std::string& command) {
        while (command == "wait" && !release) {
          waiting = true;
          Sleep(5);
        }
        return command;
      },
      errorBox_, errors_);
  const ProgressWindow::Controls& controls = form.ControlWindows();
  const ComOwner<IAccessible> progress = ClientObject(controls.Progress);
  EXPECT_EQ(NameOf(progress), L"Progress");
  EXPECT_EQ(ValueOf(progress), L"0 of 20");
  // The bar's own text names it too, for a client that reads only that.
  EXPECT_EQ(TextOf(controls.Progress), L"Progress");

  form.Show();
  ASSERT_TRUE(PumpUntil([&] { return waiting.load(); }));
  // The label and the bar show a task's values within the display frame it started in.
  ASSERT_TRUE(PumpUntil([&] { return ValueOf(ClientObject(controls.Progress)) == L"2 of 3"; }));
  // The object read again, and the one already held, both follow the bar.
  EXPECT_EQ(ValueOf(progress), L"2 of 3");
  // What is not ours is the standard object's.
  ComOwner<IAccessible> standard;
  ASSERT_EQ(CreateStdAccessibleObject(controls.Progress, OBJID_CLIENT, __uuidof(IAccessible),
                                      standard.Receive()),
            S_OK);
  VARIANT role{};
  VARIANT standardRole{};
  ASSERT_EQ(progress->get_accRole(Self(), &role), S_OK);
  ASSERT_EQ(standard->get_accRole(Self(), &standardRole), S_OK);
  EXPECT_EQ(role.vt, standardRole.vt);
  EXPECT_EQ(role.lVal, standardRole.lVal);
  ComOwner<IOleWindow> window;
  ASSERT_EQ(progress->QueryInterface(__uuidof(IOleWindow), window.Receive()), S_OK);
  HWND found = nullptr;
  EXPECT_EQ(window->GetWindow(&found), S_OK);
  EXPECT_EQ(found, controls.Progress);

  EXPECT_EQ(NameOf(ClientObject(controls.Log)), L"Log");
  EXPECT_EQ(NameOf(ClientObject(form.Window())), L"Caption");
  EXPECT_EQ(NameOf(ClientObject(controls.MainCaption)), L"Main");
  EXPECT_EQ(NameOf(ClientObject(controls.CurrentTask)), L"second");

  release = true;
  ASSERT_TRUE(PumpUntil([&] { return !form.Exists(); }));
  // A client may hold the object after the window has gone.
  EXPECT_EQ(NameOf(progress), L"Progress");
  EXPECT_NE(ValueOf(progress), L"0 of 0");
}

// Counts the texts set on a control.
LRESULT CALLBACK CountTextsSet(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                               UINT_PTR /*id*/, DWORD_PTR count) {
  if (message == WM_SETTEXT) {
    ++*reinterpret_cast<int*>(count);
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

// Tasks that end at once come faster than the display shows them: the label is set at most
// once a frame, yet every task is numbered in the log, and when the run ends the label and the
// bar show the last task, to the eye and to a screen reader.
TEST_F(FormFixture, QuickTasksSetTheLabelOnceAFrameAndTheEndShowsTheLastTask) {
  constexpr int Tasks = 200;
  std::string document = R"({"title":"Quick","description":"Main","canclose":true,"tasks":[)";
  for (int i = 1; i <= Tasks; ++i) {
    document += (i > 1 ? "," : "") + std::string(R"({"description":"task )") + std::to_string(i) +
                R"(","command":"c"})";
  }
  std::atomic<int> finished{0};
  ProgressWindow form(
      Arguments(document + "]}"),
      [&finished](const std::string& command) {
        ++finished;
        return command;
      },
      errorBox_, errors_);
  const ProgressWindow::Controls& controls = form.ControlWindows();
  int textsSet = 0;
  ASSERT_TRUE(SetWindowSubclass(controls.CurrentTask, CountTextsSet, 1,
                                reinterpret_cast<DWORD_PTR>(&textsSet)));
  form.Show();
  // With the log showing the window stays open at the end.
  HoldKeys({VK_SHIFT, VK_CONTROL});
  SendMessageW(form.Window(), WM_KEYDOWN, VK_CONTROL, 0);
  HoldKeys({});
  ASSERT_TRUE(PumpUntil([&] {
    return finished == Tasks && SendMessageW(controls.Progress, PBM_GETPOS, 0, 0) == Tasks;
  }));
  EXPECT_EQ(TextOf(controls.CurrentTask), L"task 200");
  EXPECT_EQ(ValueOf(ClientObject(controls.Progress)), L"200 of 200");
  EXPECT_EQ(NameOf(ClientObject(controls.CurrentTask)), L"task 200");
  EXPECT_GT(textsSet, 0);
  EXPECT_LT(textsSet, Tasks);
  ASSERT_TRUE(PumpUntil([&] { return !form.Log().Pending(); }));
  const std::wstring log = TextOf(controls.Log);
  for (const wchar_t* line :
       {L"TASK 1 : task 1\r\n", L"TASK 137 : task 137\r\n", L"TASK 200 : task 200\r\n"}) {
    EXPECT_NE(log.find(line), std::wstring::npos) << line;
  }
  RemoveWindowSubclass(controls.CurrentTask, CountTextsSet, 1);
  SendMessageW(form.Window(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(form.Exists());
}

TEST_F(FormFixture, RefusesToCloseWhileTasksRunThenClosesItself) {
  std::atomic<bool> release{false};
  std::atomic<bool> started{false};
  ProgressWindow form(
      Arguments(false),
      [&](const std::string& command) {
        started = true;
        while (!release) {
          Sleep(5);
        }
        return command;
      },
      errorBox_, errors_);
  form.Show();
  ASSERT_TRUE(PumpUntil([&] { return started.load(); }));
  SendMessageW(form.Window(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(form.Exists()) << "the close is refused while canclose is false";
  release = true;
  ASSERT_TRUE(PumpUntil([&] { return !form.Exists(); }));
  EXPECT_EQ(form.ExitStatus(), 0);
}

// The text of the tooltip over the progress bar.
std::wstring ProgressTipText(const ProgressWindow& form) {
  std::wstring text(256, L'\0');
  TTTOOLINFOW tool{};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.hwnd = form.Window();
  tool.uId = reinterpret_cast<UINT_PTR>(form.ControlWindows().Progress);
  tool.lpszText = text.data();
  SendMessageW(form.ControlWindows().ProgressTip, TTM_GETTEXTW, text.size(),
               reinterpret_cast<LPARAM>(&tool));
  text.resize(wcslen(text.c_str()));
  return text;
}

// Renewed every second while a task runs; the first task of a run has no estimate yet, the
// second has the first one's duration.
TEST_F(FormFixture, TheProgressTipTellsTheElapsedTimeAndTheTimeLeft) {
  struct Case {
    std::string Held;
    std::wstring Start;
    std::wstring End;
  };
  const Case cases[] = {
      {"one", L"Task 1 of 2, elapsed 0:0", L", time left not known yet"},
      {"two", L"Task 2 of 2, elapsed 0:0", L" left"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Held);
    std::atomic<bool> release{false};
    std::atomic<bool> held{false};
    ProgressWindow form(
        Arguments(false),
        [&](const std::string& command) {
          while (command == c.Held && !release) {
            held = true;
            Sleep(5);
          }
          return command;
        },
        errorBox_, errors_);
    EXPECT_EQ(ProgressTipText(form), L"");
    form.Show();
    ASSERT_TRUE(PumpUntil([&] { return held && !ProgressTipText(form).empty(); }));
    const std::wstring tip = ProgressTipText(form);
    EXPECT_TRUE(tip.starts_with(c.Start) && tip.ends_with(c.End)) << Utf8FromWide(tip);
    release = true;
    ASSERT_TRUE(PumpUntil([&] { return !form.Exists(); }));
  }
}

TEST(FormLayout, FollowsTheDensityAndTheClientArea) {
  struct Row {
    int Dpi;
    int ClientWidth;
    int ClientHeight;
    FormLayout Expected;
  };
  const std::vector<Row> rows = {
      // The design's own client area and places.
      {96, 541, 187, {{5, 5, 531, 15}, {10, 45, 521, 15}, {5, 70, 531, 20}, {5, 95, 531, 87}}},
      {120, 676, 234, {{6, 6, 663, 19}, {13, 56, 651, 19}, {6, 88, 663, 25}, {6, 119, 663, 109}}},
      {144, 812, 281, {{8, 8, 797, 23}, {15, 68, 782, 23}, {8, 105, 797, 30}, {8, 143, 797, 131}}},
      {192,
       1082,
       374,
       {{10, 10, 1062, 30}, {20, 90, 1042, 30}, {10, 140, 1062, 40}, {10, 190, 1062, 174}}},
      // A window made larger: the widths and the log area's height follow it.
      {96, 800, 400, {{5, 5, 790, 15}, {10, 45, 780, 15}, {5, 70, 790, 20}, {5, 95, 790, 300}}},
      // Smaller than the margins: no control gets a negative size.
      {96, 8, 60, {{5, 5, 0, 15}, {10, 45, 0, 15}, {5, 70, 0, 20}, {5, 95, 0, 0}}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(LayoutFor(row.Dpi, row.ClientWidth, row.ClientHeight), row.Expected)
        << row.Dpi << " dpi, " << row.ClientWidth << "x" << row.ClientHeight;
  }
}

SIZE ClientSize(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return {client.right, client.bottom};
}

ControlPlace PlaceOf(HWND control) {
  RECT rect{};
  GetWindowRect(control, &rect);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

FormLayout PlacesOf(const ProgressWindow::Controls& controls) {
  return {PlaceOf(controls.MainCaption), PlaceOf(controls.CurrentTask), PlaceOf(controls.Progress),
          PlaceOf(controls.Log)};
}

TEST_F(FormFixture, TheWindowIsScaledToTheDensityItIsMadeFor) {
  const auto runner = [](const std::string& command) { return command; };
  {
    // The screen's density, which the window reads for itself.
    const int dpi = ScreenDpiNow();
    ProgressWindow form(Arguments(true), runner, errorBox_, errors_);
    const SIZE client = ClientSize(form.Window());
    EXPECT_EQ(client.cx, MulDiv(541, dpi, 96)) << dpi << " dpi";
    EXPECT_EQ(client.cy, MulDiv(187, dpi, 96)) << dpi << " dpi";
    if (dpi == 96) {
      EXPECT_EQ(PlacesOf(form.ControlWindows()).Log, (ControlPlace{5, 95, 531, 87}));
    }
    EXPECT_EQ(PlacesOf(form.ControlWindows()), LayoutFor(dpi, client.cx, client.cy));
  }
  ProgressWindow form(Arguments(true), runner, errorBox_, errors_, 144);
  const SIZE client = ClientSize(form.Window());
  EXPECT_EQ(client.cx, 812);
  EXPECT_EQ(client.cy, 281);
  EXPECT_EQ(PlacesOf(form.ControlWindows()), LayoutFor(144, 812, 281));
  // A resized window lays its controls out again.
  RECT frame{0, 0, 900, 400};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(form.Window(), GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongW(form.Window(), GWL_EXSTYLE)));
  SetWindowPos(form.Window(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  const SIZE resized = ClientSize(form.Window());
  EXPECT_NE(resized.cx, client.cx);
  EXPECT_EQ(PlacesOf(form.ControlWindows()), LayoutFor(144, resized.cx, resized.cy));
}

// A document whose "description" is missing makes the show fail; the error box that the
// window owns offers to ignore the error or to end the program.
TEST_F(FormFixture, TheErrorBoxOfAFailedShowIgnoresOrEndsTheProgram) {
  struct Row {
    int Button;
    bool Ignored;
  };
  const std::vector<Row> rows = {{TaskDialogErrorBox::IgnoreButton, true},
                                 {TaskDialogErrorBox::EndButton, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Button);
    std::atomic<int> ran{0};
    TaskDialogErrorBox box;
    ProgressWindow form(
        Arguments(std::string(R"({"title":"Only a title","canclose":false,)") + TwoTasks),
        [&ran](const std::string& command) {
          ++ran;
          return command;
        },
        box, errors_);
    box.SetOwner(form.Window());
    {
      const TaskDialogAnswer answer(box, row.Button);
      form.Show();
      ASSERT_TRUE(answer.Answered()) << "the show's error opens the box";
      EXPECT_EQ(answer.Owner(), form.Window());
      EXPECT_TRUE(answer.Showed(L"[description] property not found"));
    }
    // The show stopped at the failing read: the title is set, the label and the progress
    // maximum are not, and no task has run.
    const ProgressWindow::Controls& controls = form.ControlWindows();
    EXPECT_EQ(TextOf(form.Window()), L"Only a title");
    EXPECT_EQ(TextOf(controls.MainCaption), L"");
    EXPECT_EQ(SendMessageW(controls.Progress, PBM_GETRANGE, FALSE, 0), 20);
    MSG quit{};
    EXPECT_EQ(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0, !row.Ignored)
        << "only the choice to end the program ends the message loop";
    EXPECT_EQ(form.ExitStatus(), NoDocumentExitStatus);
    if (row.Ignored) {
      // Going on leaves a window that may be closed, though the document said otherwise.
      SendMessageW(form.Window(), WM_CLOSE, 0, 0);
      EXPECT_FALSE(form.Exists());
      EXPECT_NE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE), 0);
      EXPECT_EQ(form.Outcome(), RunOutcome::Closed);
    } else {
      EXPECT_EQ(form.Outcome(), RunOutcome::EndedByError);
    }
    EXPECT_EQ(ran, 0);
  }
}

TEST_F(FormFixture, AFailedTaskOpensNoBoxAndTheRunGoesOn) {
  std::atomic<int> finished{0};
  TaskDialogErrorBox box;
  ProgressWindow form(
      Arguments(true),
      [this, &finished](const std::string& command) -> std::string {
        ran_.push_back(command);
        ++finished;
        if (command == "one") {
          throw Exception("one cannot start");
        }
        return "output of " + command;
      },
      box, errors_);
  box.SetOwner(form.Window());
  // Were a box to open, this would end the program and the second task would not run.
  const TaskDialogAnswer answer(box, TaskDialogErrorBox::EndButton);
  form.Show();
  HoldKeys({VK_SHIFT, VK_CONTROL});
  SendMessageW(form.Window(), WM_KEYDOWN, VK_CONTROL, 0);
  HoldKeys({});
  ASSERT_TRUE(PumpUntil([&] { return finished == 2 && !form.Log().Pending(); }));
  ASSERT_TRUE(PumpUntil([&] { return form.Outcome() == RunOutcome::Completed; }));
  EXPECT_FALSE(answer.Answered());
  EXPECT_EQ(ran_, (std::vector<std::string>{"one", "two"}));
  const std::wstring log = TextOf(form.ControlWindows().Log);
  EXPECT_NE(log.find(L"EXCEPTION : one cannot start\r\n"), std::wstring::npos);
  EXPECT_NE(log.find(L"output of two"), std::wstring::npos);
  EXPECT_EQ(form.ExitStatus(), FailedExitStatus);
}

// "keepopen" and "notify": after a failed task the window stays with the summary and the log
// area, the taskbar button's progress is reported as far as Wine's shell answers, and the
// balloon's icon keeps a closed window, hidden, until the balloon has gone.
TEST_F(FormFixture, AFailedRunKeptOpenShowsTheSummaryTheTaskbarAndTheBalloon) {
  ProgressWindow form(
      Arguments(R"({"title":"Set-up","description":"d","canclose":false,"keepopen":"failure",)"
                R"("notify":true,)" +
                std::string(TwoTasks)),
      [](const std::string& command) -> std::string {
        if (command == "two") {
          throw Exception("broken");
        }
        return "fine";
      },
      errorBox_, errors_);
  form.Show();
  const ProgressWindow::Controls& controls = form.ControlWindows();
  ASSERT_TRUE(PumpUntil([&] {
    return TextOf(controls.CurrentTask) == L"2 tasks: 1 succeeded, 1 failed";
  })) << Utf8FromWide(TextOf(controls.CurrentTask));
  ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(controls.Log) != FALSE; }));
  EXPECT_TRUE(IsWindowVisible(form.Window()));
  EXPECT_EQ(SendMessageW(controls.Progress, PBM_GETPOS, 0, 0), 2);
  // Wine's explorer offers a taskbar list whose calls succeed, and a notification area.
  EXPECT_TRUE(SUCCEEDED(form.Taskbar().LastResult())) << std::hex << form.Taskbar().LastResult();
  EXPECT_TRUE(form.Balloon().Showing());
  SendMessageW(form.Window(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(form.Exists());
  EXPECT_FALSE(IsWindowVisible(form.Window()));
  // The shell's word that the balloon has gone lets the window go.
  SendMessageW(form.Window(), EndBalloon::CallbackMessage, 0, MAKELPARAM(NIN_BALLOONTIMEOUT, 0));
  EXPECT_FALSE(form.Exists());
  EXPECT_EQ(form.ExitStatus(), FailedExitStatus);
}

// A window that the running task shows comes above the progress window in the z-order; the
// progress window stays topmost. (Other tests' windows may share the desktop meanwhile.)
// The live mode in the window: a task's lines show in the log area as it writes them, long
// before it ends, the colours gone and the CR progress one line, and once only.
TEST_F(FormFixture, TheLiveModeShowsATasksLinesAsItWritesThem) {
  const std::string helper = TestProgram(VELMORA_EXEC_HELPER);
  const std::string command = "\"" + helper + "\" esc \"one\\n\" sleep 1500 " +
                              "esc \"\\e[32mgreen\\e[0m\\n10%\\r100%\\n\"";
  ProgressWindow form(OneTask(R"("live":true,)", command), RunTaskCommand, errorBox_, errors_);
  const ProgressWindow::Controls& controls = form.ControlWindows();
  form.Show();
  // Shown, so that the window stays open at the end.
  HoldKeys({VK_SHIFT, VK_CONTROL});
  SendMessageW(form.Window(), WM_KEYDOWN, VK_CONTROL, 0);
  HoldKeys({});
  // Appended: GCC 12 at -O3 takes a text put before a temporary for an overlapping copy.
  std::wstring heading = L"COMMAND : ";
  heading += WideFromUtf8(command);
  heading += L"\r\n";
  std::wstring shown;
  ASSERT_TRUE(PumpUntil([&] {
    shown = TextOf(controls.Log);
    return shown.find(heading + L"one") != std::wstring::npos;
  }));
  // The task still sleeps: its next line has not come.
  EXPECT_EQ(shown.find(L"100%", shown.find(heading) + heading.size()), std::wstring::npos);
  ASSERT_TRUE(PumpUntil([&] { return TextOf(controls.Log).find(L"Done.") != std::wstring::npos; }));
  const std::wstring log = TextOf(controls.Log);
  EXPECT_NE(log.find(heading + L"one\r\ngreen\r\n100%\r\nDone."), std::wstring::npos)
      << Utf8FromWide(log);
  EXPECT_EQ(log.find(L"\x1B"), std::wstring::npos);
  SendMessageW(form.Window(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(form.Exists());
}

TEST_F(FormFixture, ARunningTasksOwnWindowComesAboveTheWindow) {
  const test::ScratchPath mark{"velmora_task_window", ".mark"};
  // Its caption names the mark, which no other test's window has.
  const std::string caption = "task dialog " + mark.Path().filename().string();
  const std::string helper = TestProgram(VELMORA_TASK_WINDOW);
  const std::string command =
      "\"" + helper + "\" \"" + caption + "\" \"" + Utf8FromWide(mark.Path().wstring()) + "\"";
  ProgressWindow form(OneTask(R"("keepopen":true,)", command), RunTaskCommand, errorBox_, errors_);
  form.Show();
  HWND dialog = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    dialog = FindWindowW(L"VelmoraTaskWindow", WideFromUtf8(caption).c_str());
    return dialog != nullptr;
  }));
  // Above: the form comes after it, going down the z-order.
  const auto above = [](HWND upper, HWND lower) {
    for (HWND window = GetWindow(upper, GW_HWNDNEXT); window != nullptr;
         window = GetWindow(window, GW_HWNDNEXT)) {
      if (window == lower) {
        return true;
      }
    }
    return false;
  };
  ASSERT_TRUE(PumpUntil([&] { return above(dialog, form.Window()); }));
  EXPECT_TRUE(GetWindowLongW(form.Window(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  std::ofstream(mark.Path()) << "done";
  ASSERT_TRUE(PumpUntil(
      [&] { return TextOf(form.ControlWindows().CurrentTask) == L"1 task: 1 succeeded"; }));
  EXPECT_EQ(IsWindow(dialog), FALSE);
  EXPECT_TRUE(GetWindowLongW(form.Window(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  SendMessageW(form.Window(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(form.Exists());
}

}  // namespace
}  // namespace velmora
