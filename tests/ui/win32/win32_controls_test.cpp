// The native window's parts under Wine: the log view over an edit control, its context menu and
// the log's save, the key-down's keyboard state and the task dialog error box.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/wide_text.h"
#include "support/scratch_folder.h"
#include "task_dialog_answer.h"
#include "ui/win32/edit_log_view.h"
#include "ui/win32/key_state.h"
#include "ui/win32/log_save_menu.h"
#include "ui/win32/task_dialog_error_box.h"
#include "win32_window_text.h"

namespace velmora {
namespace {

void RunMessagesWhile(const std::function<bool()>& condition) {
  MSG message{};
  while (condition() && GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// A hidden multi-line edit control of its own, as the window makes it.
class EditFixture : public testing::Test {
 protected:
  static constexpr std::size_t SmallHold = 4 * EditLogView::SliceBytes;

  void SetUp() override { MakeView(EditLogView::HeldChars); }
  void MakeView(std::size_t heldChars) {
    view_.reset();
    if (edit_ != nullptr) {
      DestroyWindow(edit_);
    }
    edit_ = CreateWindowExW(0, WC_EDITW, L"MemoLog",
                            WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE |
                                ES_AUTOVSCROLL | ES_AUTOHSCROLL,
                            0, 0, 400, 200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(edit_, nullptr);
    view_.emplace(edit_, heldChars);
    view_->Clear();
  }
  void TearDown() override {
    view_.reset();
    DestroyWindow(edit_);
  }

  HWND edit_ = nullptr;
  std::optional<EditLogView> view_;
};

TEST_F(EditFixture, LinesGoInInOrderWithEveryBreakAsCrLf) {
  EXPECT_EQ(TextOf(edit_), L"");
  view_->AppendLine("first");
  view_->AppendLine("two\nlines");
  view_->AppendLine("dos\r\nbreak");
  view_->AppendLine("old mac\rbreak");
  view_->AppendLine("");
  view_->AppendLine("bad \xff byte, caf\xc3\xa9");
  EXPECT_TRUE(view_->Pending());
  view_->Flush();
  EXPECT_FALSE(view_->Pending());
  EXPECT_EQ(TextOf(edit_),
            L"first\r\ntwo\r\nlines\r\ndos\r\nbreak\r\nold mac\r\nbreak\r\n\r\n"
            L"bad \uFFFD byte, caf\u00e9");
  view_->Clear();
  EXPECT_EQ(TextOf(edit_), L"");
  view_->AppendLine("after");
  view_->Flush();
  EXPECT_EQ(TextOf(edit_), L"after");
}

// The live mode's line being written: last, replaced in place (a surrogate pair and all), taken
// back when the line that ends it comes; the caret stays at the end.
TEST_F(EditFixture, TheOpenLineIsReplacedInPlaceAtTheEnd) {
  view_->SetOpenLine("10% \xF0\x9F\x93\xA6");
  EXPECT_EQ(TextOf(edit_), L"10% \U0001F4E6");
  view_->SetOpenLine("50%");
  EXPECT_EQ(TextOf(edit_), L"50%");
  view_->AppendLine("100%");
  view_->SetOpenLine("next");
  view_->Flush();
  EXPECT_EQ(TextOf(edit_), L"100%\r\nnext");
  view_->AppendLine("next line");
  view_->Flush();
  EXPECT_EQ(TextOf(edit_), L"100%\r\nnext line");
  DWORD start = 0;
  DWORD end = 0;
  SendMessageW(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, TextOf(edit_).size());
  EXPECT_EQ(end, TextOf(edit_).size());
}

TEST_F(EditFixture, TheTimerShowsTheLinesWithoutAFlush) {
  view_->AppendLine("by the timer");
  RunMessagesWhile([this] { return view_->Pending(); });
  EXPECT_EQ(TextOf(edit_), L"by the timer");
}

// Slices end between characters and never between CR and LF, so a large output of two-byte
// characters and CR LF breaks comes through whole; a line over MaxLineChars goes on on the
// next line of the control, and the control takes far more than its default limit.
TEST_F(EditFixture, ALargeOutputComesThroughWholeInSlices) {
  std::string output;
  std::wstring expected;
  for (std::size_t i = 0; output.size() < 3 * EditLogView::SliceBytes; ++i) {
    output += "\xc3\xa9";  // é
    expected += L'\u00e9';
    if (i % 9 == 8) {
      output += "\r\n";
      expected += L"\r\n";
    }
  }
  const std::string longLine(3 * EditLogView::MaxLineChars + 5, 'x');
  view_->AppendLine(output);
  view_->AppendLine(longLine);
  RunMessagesWhile([this] { return view_->Pending(); });
  EXPECT_GT(SendMessageW(edit_, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE - 1);
  const std::wstring shown = TextOf(edit_);
  const std::wstring cutLine = std::wstring(EditLogView::MaxLineChars, L'x') + L"\r\n" +
                               std::wstring(EditLogView::MaxLineChars, L'x') + L"\r\n" +
                               std::wstring(EditLogView::MaxLineChars, L'x') + L"\r\n" +
                               std::wstring(5, L'x');
  ASSERT_EQ(shown.size(), expected.size() + 2 + cutLine.size());
  EXPECT_EQ(shown.substr(0, expected.size()), expected);
  EXPECT_EQ(shown.find(L'\uFFFD'), std::wstring::npos);
  EXPECT_EQ(shown.substr(expected.size()), L"\r\n" + cutLine);
}

TEST_F(EditFixture, AUsersSelectionAwayFromTheEndStays) {
  view_->AppendLine("one");
  view_->Flush();
  SendMessageW(edit_, EM_SETSEL, 0, 2);
  view_->AppendLine("two");
  view_->Flush();
  DWORD start = 9;
  DWORD end = 9;
  SendMessageW(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0U);
  EXPECT_EQ(end, 2U);
  EXPECT_EQ(TextOf(edit_), L"one\r\ntwo");
}

// Numbered lines of 100 characters: "line 000042 xxx...".
std::string NumberedLine(int number) {
  char head[16];
  std::snprintf(head, sizeof head, "line %06d ", number);
  std::string line = head;
  line.resize(100, 'x');
  return line;
}

std::vector<std::wstring> LinesOf(const std::wstring& text) {
  std::vector<std::wstring> lines;
  std::size_t at = 0;
  for (std::size_t end = text.find(L"\r\n"); end != std::wstring::npos;
       at = end + 2, end = text.find(L"\r\n", at)) {
    lines.push_back(text.substr(at, end - at));
  }
  lines.push_back(text.substr(at));
  return lines;
}

// What the control shows once older lines have gone: the notice, then consecutive lines that
// end with the last one appended.
void ExpectNoticeThenNewestLines(HWND edit, int lastNumber, std::size_t heldChars) {
  const std::wstring shown = TextOf(edit);
  EXPECT_LE(shown.size(), heldChars);
  const std::vector<std::wstring> lines = LinesOf(shown);
  ASSERT_GE(lines.size(), 3U);
  EXPECT_EQ(lines.front(), EditLogView::DroppedNotice);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const int number = lastNumber - static_cast<int>(lines.size() - 1 - i);
    ASSERT_EQ(lines[i], WideFromUtf8(NumberedLine(number))) << "line " << i;
  }
}

// Lines that come a few at a time push the oldest out of the control, a block at a time.
TEST_F(EditFixture, TheOldestLinesGoOnceTheControlHoldsItsMost) {
  MakeView(SmallHold);
  int number = 0;
  for (; number < 3000; ++number) {
    view_->AppendLine(NumberedLine(number));
    if (number % 100 == 99) {
      view_->Flush();
      ASSERT_LE(static_cast<std::size_t>(GetWindowTextLengthW(edit_)), SmallHold);
    }
  }
  view_->Flush();
  ExpectNoticeThenNewestLines(edit_, number - 1, SmallHold);
  // The notice stays the one first line however often lines go.
  for (; number < 6000; ++number) {
    view_->AppendLine(NumberedLine(number));
  }
  RunMessagesWhile([this] { return view_->Pending(); });
  ExpectNoticeThenNewestLines(edit_, number - 1, SmallHold);
  view_->Clear();
  view_->AppendLine("fresh");
  view_->Flush();
  EXPECT_EQ(TextOf(edit_), L"fresh");
}

// One output larger than the control holds: only its newest part ever goes in.
TEST_F(EditFixture, AnOutputLargerThanTheControlHoldsShowsItsNewestLines) {
  MakeView(SmallHold);
  view_->AppendLine("before");
  view_->Flush();
  std::string output;
  int number = 0;
  for (; output.size() < 3 * SmallHold; ++number) {
    output += NumberedLine(number) + "\n";
  }
  output += NumberedLine(number);
  view_->AppendLine(output);
  RunMessagesWhile([this] { return view_->Pending(); });
  ExpectNoticeThenNewestLines(edit_, number, SmallHold);
}

// A selection the user made in lines that stay keeps covering the same text when older lines
// go before it.
TEST_F(EditFixture, AUsersSelectionFollowsItsTextWhenOlderLinesGo) {
  MakeView(SmallHold);
  int number = 0;
  for (; number < 2400; ++number) {
    view_->AppendLine(NumberedLine(number));
  }
  view_->Flush();
  const auto line = static_cast<WPARAM>(SendMessageW(edit_, EM_GETLINECOUNT, 0, 0) - 5);
  const auto start = static_cast<DWORD>(SendMessageW(edit_, EM_LINEINDEX, line, 0));
  SendMessageW(edit_, EM_SETSEL, start, start + 11);
  const std::wstring selected = TextOf(edit_).substr(start, 11);
  for (; number < 3000; ++number) {
    view_->AppendLine(NumberedLine(number));
  }
  view_->Flush();
  ASSERT_EQ(LinesOf(TextOf(edit_)).front(), EditLogView::DroppedNotice);
  DWORD nowStart = 0;
  DWORD nowEnd = 0;
  SendMessageW(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&nowStart),
               reinterpret_cast<LPARAM>(&nowEnd));
  EXPECT_LT(nowStart, start);
  EXPECT_EQ(nowEnd - nowStart, 11U);
  EXPECT_EQ(TextOf(edit_).substr(nowStart, 11), selected);
}

// The log area's context menu over the fixture's control. The dialog's answer and the failure
// box are the test's; the menu, once open, is read and closed from inside its own loop.
class LogMenuFixture : public EditFixture {
 protected:
  struct Entry {
    std::wstring Text;
    bool Enabled = false;
    bool operator==(const Entry&) const = default;
  };

  void SetUp() override {
    EditFixture::SetUp();
    MakeMenu();
  }
  void MakeMenu() {
    menu_.reset();
    menu_.emplace(edit_, *view_);
    menu_->SetPrompts({
        .AskFileName = [this](HWND /*owner*/) { return answer_; },
        .ShowFailure = [this](HWND /*owner*/,
                              const std::wstring& message) { failures_.push_back(message); },
    });
  }
  void TearDown() override {
    menu_.reset();
    EditFixture::TearDown();
  }

  // Opens the menu as a right click does and gives its entries, separators left out.
  std::vector<Entry> OpenMenu() {
    std::vector<Entry> entries;
    SetWindowSubclass(edit_, ReadMenu, 1, reinterpret_cast<DWORD_PTR>(&entries));
    SendMessageW(edit_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(edit_), MAKELPARAM(20, 20));
    RemoveWindowSubclass(edit_, ReadMenu, 1);
    return entries;
  }
  void Choose(UINT command) { SendMessageW(edit_, WM_COMMAND, MAKEWPARAM(command, 0), 0); }

  static LRESULT CALLBACK ReadMenu(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR /*id*/, DWORD_PTR entries) {
    if (message == WM_INITMENUPOPUP) {
      auto menu = reinterpret_cast<HMENU>(wParam);
      for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t text[128] = {};
        if (GetMenuStringW(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION) > 0) {
          const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
          reinterpret_cast<std::vector<Entry>*>(entries)->push_back(
              {text, (state & (MF_GRAYED | MF_DISABLED)) == 0});
        }
      }
      EndMenu();
    }
    return DefSubclassProc(window, message, wParam, lParam);
  }

  std::optional<LogSaveMenu> menu_;
  std::wstring answer_;
  std::vector<std::wstring> failures_;
};

TEST_F(LogMenuFixture, TheEditControlsEntriesComeFirstThenTheSave) {
  std::vector<Entry> entries = OpenMenu();
  // Paste follows the clipboard, which other programs on the display share.
  ASSERT_EQ(entries.size(), 7U);
  EXPECT_EQ(entries[3].Text, L"&Paste");
  entries.erase(entries.begin() + 3);
  EXPECT_EQ(entries, (std::vector<Entry>{{L"&Undo", false},
                                         {L"Cu&t", false},
                                         {L"&Copy", false},
                                         {L"&Delete", false},
                                         {L"Select &All", false},
                                         {L"Save log as\u2026", true}}));
  view_->AppendLine("some text");
  view_->Flush();
  Choose(LogSaveMenu::SelectAllCommand);
  entries = OpenMenu();
  ASSERT_EQ(entries.size(), 7U);
  EXPECT_EQ(entries[1], (Entry{L"Cu&t", true}));
  EXPECT_EQ(entries[2], (Entry{L"&Copy", true}));
  EXPECT_EQ(entries[5], (Entry{L"Select &All", true}));
  // The edit control's own entries do what its own menu's do.
  Choose(LogSaveMenu::DeleteCommand);
  EXPECT_EQ(TextOf(edit_), L"");
  EXPECT_EQ(OpenMenu()[0], (Entry{L"&Undo", true}));
  Choose(LogSaveMenu::UndoCommand);
  EXPECT_EQ(TextOf(edit_), L"some text");
}

// UTF-8 with the control's CR LF breaks and no final one, the lines still waiting included;
// the log shows what it showed.
TEST_F(LogMenuFixture, TheSaveWritesTheLogAsItShowsWithTheWaitingLines) {
  const test::ScratchPath file("velmora_win32_log", ".txt");
  answer_ = file.Path().wstring();
  view_->AppendLine("first");
  view_->Flush();
  view_->AppendLine("two\nlines");
  view_->AppendLine("caf\xc3\xa9 \xe2\x9c\x93 \xf0\x9f\x98\x80");
  view_->AppendLine("");
  view_->AppendLine("last");
  ASSERT_TRUE(view_->Pending());
  Choose(LogSaveMenu::SaveCommand);
  EXPECT_EQ(failures_, std::vector<std::wstring>{});
  const std::string expected =
      "first\r\ntwo\r\nlines\r\ncaf\xc3\xa9 \xe2\x9c\x93 \xf0\x9f\x98\x80\r\n\r\nlast";
  EXPECT_EQ(test::ReadWholeFile(file.Path()), expected);
  EXPECT_EQ(Utf8FromWide(TextOf(edit_)), expected);
}

// Older lines have left the control: the file's first line says so, the newest lines follow.
TEST_F(LogMenuFixture, ASaveAfterOlderLinesWentBeginsWithTheNotice) {
  MakeView(SmallHold);
  MakeMenu();
  const test::ScratchPath file("velmora_win32_log", ".txt");
  answer_ = file.Path().wstring();
  for (int number = 0; number < 3000; ++number) {
    view_->AppendLine(NumberedLine(number));
  }
  Choose(LogSaveMenu::SaveCommand);
  const std::string saved = test::ReadWholeFile(file.Path());
  EXPECT_EQ(saved.rfind(Utf8FromWide(EditLogView::DroppedNotice) + "\r\n", 0), 0U);
  EXPECT_TRUE(saved.ends_with("\r\n" + NumberedLine(2999))) << saved.substr(saved.size() - 200);
  EXPECT_EQ(saved, Utf8FromWide(TextOf(edit_)));
}

// A cancel writes nothing; a file that cannot be written is told, and neither the log nor an
// existing file loses anything.
TEST_F(LogMenuFixture, ACancelOrAFailedSaveKeepsEverything) {
  view_->AppendLine("kept line");
  view_->Flush();
  answer_.clear();
  Choose(LogSaveMenu::SaveCommand);
  EXPECT_EQ(failures_, std::vector<std::wstring>{});

  const test::ScratchPath missing("velmora_win32_missing");
  answer_ = (missing.Path() / "log.txt").wstring();
  Choose(LogSaveMenu::SaveCommand);
  ASSERT_EQ(failures_.size(), 1U);
  EXPECT_EQ(failures_[0].rfind(L"cannot write the log \"" + answer_ + L"\": ", 0), 0U)
      << Utf8FromWide(failures_[0]);
  EXPECT_EQ(TextOf(edit_), L"kept line");

  // A folder where the file should be: the target cannot be replaced.
  const test::ScratchFolder folder("velmora_win32_log_folder");
  answer_ = folder.Path().wstring();
  Choose(LogSaveMenu::SaveCommand);
  EXPECT_EQ(failures_.size(), 2U);
  EXPECT_TRUE(std::filesystem::is_directory(folder.Path()));
  EXPECT_EQ(TextOf(edit_), L"kept line");
}

TEST(KeyState, EachHeldKeyHasItsFlag) {
  struct Row {
    HeldKeys Held;
    ShiftState Expected;
  };
  const std::vector<Row> rows = {
      {{}, 0},
      {{.Shift = true, .Ctrl = true}, ShiftKey::Shift | ShiftKey::Ctrl},
      {{.Shift = true, .Ctrl = true, .Alt = true},
       ShiftKey::Shift | ShiftKey::Ctrl | ShiftKey::Alt},
      {{.Shift = true, .Ctrl = true, .LeftWindows = true},
       ShiftKey::Shift | ShiftKey::Ctrl | ShiftKey::Meta},
      {{.Shift = true, .Ctrl = true, .RightWindows = true},
       ShiftKey::Shift | ShiftKey::Ctrl | ShiftKey::Meta},
      {{.Ctrl = true, .MouseButton = true}, ShiftKey::Ctrl | ShiftKey::Other},
      {{.Shift = true}, static_cast<ShiftState>(ShiftKey::Shift)},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ShiftStateOf(row.Held), row.Expected);
  }
}

TEST(KeyState, ReadsTheThreadsKeyboardState) {
  BYTE keys[256] = {};
  keys[VK_SHIFT] = 0x80;
  keys[VK_CONTROL] = 0x80;
  ASSERT_TRUE(SetKeyboardState(keys));
  EXPECT_EQ(ShiftStateOf(HeldKeysNow()), ShiftKey::Shift | ShiftKey::Ctrl);
  keys[VK_RWIN] = 0x80;
  ASSERT_TRUE(SetKeyboardState(keys));
  EXPECT_EQ(ShiftStateOf(HeldKeysNow()), ShiftKey::Shift | ShiftKey::Ctrl | ShiftKey::Meta);
  const BYTE none[256] = {};
  SetKeyboardState(const_cast<BYTE*>(none));
}

TEST(TaskDialogErrorBox, ShowsTheMessageAndAnswersAsTheChoiceSays) {
  struct Row {
    int Button;  // 0: dismissed from outside
    bool Ignored;
  };
  const std::vector<Row> rows = {
      {TaskDialogErrorBox::IgnoreButton, true}, {TaskDialogErrorBox::EndButton, false}, {0, false}};
  for (const Row& row : rows) {
    TaskDialogErrorBox box;
    const TaskDialogAnswer answer(box, row.Button);
    EXPECT_EQ(box.IgnoreError("Missing \"description\" & more"), row.Ignored) << row.Button;
    EXPECT_TRUE(answer.Answered());
    EXPECT_EQ(box.Showing(), nullptr);
    EXPECT_TRUE(answer.Showed(L"Velmora"));
    EXPECT_TRUE(answer.Showed(L"Missing \"description\" & more"));
    EXPECT_TRUE(answer.Showed(L"Ignore"));
    EXPECT_TRUE(answer.Showed(L"End the program"));
  }
}

}  // namespace
}  // namespace velmora
