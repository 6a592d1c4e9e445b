// The log area's context menu: Qt's standard entries (copy, select all...) and "Save log as…",
// which writes the log's whole text to a file the user names, whole or not at all
// (ui/log_save.h).
//
// The file holds the text as the log area shows it, lines still waiting in the LogView
// included: its paragraphs joined with "\n", the line breaks inside a paragraph as "\n" too,
// in UTF-8, without a final line break. A failure is told in a message box; the log keeps all
// it holds either way.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <utility>

class QPlainTextEdit;
class QPoint;
class QWidget;

namespace velmora {

class LogView;

// How the saving asks for the file and tells a failure; the defaults are Qt's file dialog and
// a warning box. An empty name is a cancel.
struct LogSavePrompts {
  std::function<QString(QWidget* parent)> AskFileName;
  std::function<void(QWidget* parent, const QString& message)> ShowFailure;
};

LogSavePrompts DialogLogSavePrompts();

class LogSaveMenu : public QObject {
  Q_OBJECT

 public:
  // `editor` and `log` (which feeds it) must outlive this object.
  LogSaveMenu(QPlainTextEdit* editor, LogView& log, QObject* parent = nullptr);

  void SetPrompts(LogSavePrompts prompts) { prompts_ = std::move(prompts); }
  // Asks for the file and writes the log to it.
  void Save();

 private:
  void ShowMenu(const QPoint& position);

  QPlainTextEdit* editor_;
  LogView& log_;
  LogSavePrompts prompts_;
};

}  // namespace velmora
