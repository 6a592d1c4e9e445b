#include "ui/win32/log_save_menu.h"

#include <commdlg.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "base/wide_text.h"
#include "ui/log_save.h"

namespace velmora {
namespace {

constexpr UINT_PTR SubclassId = 0x5653;  // "VS"
// The most UTF-16 units one piece of the file is made from; a surrogate pair is never split.
constexpr std::size_t PieceUnits = 64 * 1024;
// Long enough for any path the dialog gives, \\?\ ones included.
constexpr DWORD FileNameUnits = 32768;

struct MenuDeleter {
  void operator()(HMENU menu) const noexcept { DestroyMenu(menu); }
};
using UniqueMenu = std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDeleter>;

std::wstring AskWithDialog(HWND owner) {
  std::wstring name(FileNameUnits, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = L"Text files (*.txt)\0*.txt\0All files (*.*)\0*.*\0";
  dialog.lpstrFile = name.data();
  dialog.nMaxFile = FileNameUnits;
  dialog.lpstrTitle = L"Save log as";
  dialog.lpstrDefExt = L"txt";
  dialog.Flags =
      OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
  // A cancel, or a dialog that could not open (CommDlgExtendedError says which): no file.
  if (!GetSaveFileNameW(&dialog)) {
    return {};
  }
  name.resize(name.find(L'\0'));
  return name;
}

std::wstring WholeText(HWND edit) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The control's text in UTF-8, a piece at a time.
void WriteControlText(std::wstring_view text, const std::function<void(std::string_view)>& write) {
  while (!text.empty()) {
    std::size_t units = std::min(text.size(), PieceUnits);
    if (units < text.size() && text[units - 1] >= 0xD800 && text[units - 1] <= 0xDBFF) {
      --units;
    }
    write(Utf8FromWide(text.substr(0, units)));
    text.remove_prefix(units);
  }
}

}  // namespace

LogSavePrompts DialogLogSavePrompts() {
  return {
      .AskFileName = AskWithDialog,
      .ShowFailure =
          [](HWND owner, const std::wstring& message) {
            MessageBoxW(owner, message.c_str(), L"Velmora", MB_OK | MB_ICONWARNING);
          },
  };
}

LogSaveMenu::LogSaveMenu(HWND edit, EditLogView& log)
    : edit_(edit),
      log_(log),
      prompts_(DialogLogSavePrompts()),
      subclass_(edit_, SubclassId, std::bind_front(&LogSaveMenu::HandleMessage, this)) {}

std::optional<LRESULT> LogSaveMenu::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CONTEXTMENU) {
    ShowMenu(lParam);
    return 0;
  }
  if (message == WM_COMMAND && HIWORD(wParam) == 0 && RunCommand(LOWORD(wParam))) {
    return 0;
  }
  return std::nullopt;
}

void LogSaveMenu::ShowMenu(LPARAM screenPoint) {
  const UniqueMenu menu(CreatePopupMenu());
  if (!menu) {
    return;
  }
  SetFocus(edit_);
  DWORD selStart = 0;
  DWORD selEnd = 0;
  SendMessageW(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart),
               reinterpret_cast<LPARAM>(&selEnd));
  const bool selected = selStart != selEnd;
  const bool editable = (GetWindowLongW(edit_, GWL_STYLE) & ES_READONLY) == 0;
  const auto add = [&menu](UINT command, const wchar_t* text, bool enabled) {
    const UINT flags = MF_STRING | (enabled ? UINT{MF_ENABLED} : UINT{MF_GRAYED});
    AppendMenuW(menu.get(), flags, command, text);
  };
  add(UndoCommand, L"&Undo", editable && SendMessageW(edit_, EM_CANUNDO, 0, 0) != 0);
  AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
  add(CutCommand, L"Cu&t", editable && selected);
  add(CopyCommand, L"&Copy", selected);
  add(PasteCommand, L"&Paste", editable && IsClipboardFormatAvailable(CF_UNICODETEXT));
  add(DeleteCommand, L"&Delete", editable && selected);
  AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
  add(SelectAllCommand, L"Select &All", GetWindowTextLengthW(edit_) > 0);
  AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
  const std::wstring saveText = WideFromUtf8(SaveLogText);
  add(SaveCommand, saveText.c_str(), true);

  POINT at{static_cast<short>(LOWORD(screenPoint)), static_cast<short>(HIWORD(screenPoint))};
  if (screenPoint == -1) {
    // From the keyboard (Shift+F10, the menu key): at the control's top left corner.
    at = {0, 0};
    ClientToScreen(edit_, &at);
  }
  // The chosen entry comes back to the control as WM_COMMAND.
  TrackPopupMenu(menu.get(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, edit_,
                 nullptr);
}

bool LogSaveMenu::RunCommand(UINT command) {
  switch (command) {
    case UndoCommand:
    case CutCommand:
    case CopyCommand:
    case PasteCommand:
    case DeleteCommand:
      SendMessageW(edit_, command, 0, 0);
      return true;
    case SelectAllCommand:
      SendMessageW(edit_, EM_SETSEL, 0, -1);
      return true;
    case SaveCommand:
      Save();
      return true;
    default:
      return false;
  }
}

void LogSaveMenu::Save() {
  HWND owner = GetAncestor(edit_, GA_ROOT);
  const std::wstring name = prompts_.AskFileName(owner);
  if (name.empty()) {
    return;
  }
  const std::optional<std::string> failure =
      SaveLog(Utf8FromWide(name), [this](const std::function<void(std::string_view)>& write) {
        log_.Flush();
        WriteControlText(WholeText(edit_), write);
      });
  if (failure) {
    prompts_.ShowFailure(owner, WideFromUtf8(*failure));
  }
}

}  // namespace velmora
