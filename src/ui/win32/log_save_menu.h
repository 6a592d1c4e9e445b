// The log area's context menu in the Windows build: the edit control's own entries (Undo, Cut,
// Copy, Paste, Delete, Select All) and "Save log as…", which writes the log to a file the user
// names, whole or not at all (ui/log_save.h). Windows build only.
//
// The file holds the text as the log area shows it, lines still waiting in the EditLogView
// included, in UTF-8 with CR LF line breaks and without a final one. The control holds only
// the newest EditLogView::HeldChars characters; once older lines have left it, its first line,
// and so the file's, is EditLogView::DroppedNotice. A failure is told in a message box; the log
// keeps all it holds either way.
//
// The menu is the control's own (a subclass of it takes WM_CONTEXTMENU) and sends its
// commands to the control as WM_COMMAND, so that a test can open it and choose an entry by
// window messages.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "ui/win32/control_subclass.h"
#include "ui/win32/edit_log_view.h"

namespace velmora {

// How the saving asks for the file and tells a failure; the defaults are the system's save
// dialog and a warning box. An empty name is a cancel.
struct LogSavePrompts {
  std::function<std::wstring(HWND owner)> AskFileName;
  std::function<void(HWND owner, const std::wstring& message)> ShowFailure;
};

LogSavePrompts DialogLogSavePrompts();

class LogSaveMenu {
 public:
  // The menu's commands, sent to the control as WM_COMMAND: the edit control's own entries
  // are the messages they send it.
  static constexpr UINT UndoCommand = WM_UNDO;
  static constexpr UINT CutCommand = WM_CUT;
  static constexpr UINT CopyCommand = WM_COPY;
  static constexpr UINT PasteCommand = WM_PASTE;
  static constexpr UINT DeleteCommand = WM_CLEAR;
  static constexpr UINT SelectAllCommand = EM_SETSEL;
  static constexpr UINT SaveCommand = 0x5653;  // "VS"

  // `edit` and `log` (which feeds it) must outlive this object; `edit` is subclassed until
  // this object goes.
  LogSaveMenu(HWND edit, EditLogView& log);
  LogSaveMenu(const LogSaveMenu&) = delete;
  LogSaveMenu& operator=(const LogSaveMenu&) = delete;

  void SetPrompts(LogSavePrompts prompts) { prompts_ = std::move(prompts); }
  // Asks for the file and writes the log to it.
  void Save();

 private:
  std::optional<LRESULT> HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void ShowMenu(LPARAM screenPoint);
  bool RunCommand(UINT command);

  HWND edit_;
  EditLogView& log_;
  LogSavePrompts prompts_;
  ControlSubclass subclass_;
};

}  // namespace velmora
