#include "ui/qt/log_save.h"

#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ui/log_save.h"
#include "ui/qt/log_view.h"

namespace velmora {
namespace {

// The text goes to the file in pieces of about this size, not as one copy of the whole log.
constexpr std::size_t WriteChunk = 64 * 1024;

// The grouping's line separators become the line breaks they stand for.
void WriteLogText(const QTextDocument& document,
                  const std::function<void(std::string_view)>& write) {
  std::string buffer;
  buffer.reserve(2 * WriteChunk);
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    if (block != document.begin()) {
      buffer += '\n';
    }
    QString text = block.text();
    text.replace(QChar::LineSeparator, u'\n');
    const QByteArray bytes = text.toUtf8();
    buffer.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (buffer.size() >= WriteChunk) {
      write(buffer);
      buffer.clear();
    }
  }
  write(buffer);
}

}  // namespace

LogSavePrompts DialogLogSavePrompts() {
  return {
      .AskFileName =
          [](QWidget* parent) {
            return QFileDialog::getSaveFileName(parent, QStringLiteral("Save log as"));
          },
      .ShowFailure =
          [](QWidget* parent, const QString& message) {
            QMessageBox::warning(parent, QGuiApplication::applicationDisplayName(), message);
          },
  };
}

LogSaveMenu::LogSaveMenu(QPlainTextEdit* editor, LogView& log, QObject* parent)
    : QObject(parent), editor_(editor), log_(log), prompts_(DialogLogSavePrompts()) {
  editor_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(editor_, &QWidget::customContextMenuRequested, this, &LogSaveMenu::ShowMenu);
}

void LogSaveMenu::ShowMenu(const QPoint& position) {
  const std::unique_ptr<QMenu> menu(editor_->createStandardContextMenu());
  menu->addSeparator();
  menu->addAction(QString::fromUtf8(SaveLogText.data(), static_cast<qsizetype>(SaveLogText.size())),
                  this, &LogSaveMenu::Save);
  // The position of a scroll area's request is the viewport's.
  menu->exec(editor_->viewport()->mapToGlobal(position));
}

void LogSaveMenu::Save() {
  QWidget* window = editor_->window();
  const QString name = prompts_.AskFileName(window);
  if (name.isEmpty()) {
    return;
  }
  const std::string path = QFile::encodeName(name).toStdString();
  const std::optional<std::string> failure =
      SaveLog(path, [this](const std::function<void(std::string_view)>& write) {
        log_.Flush();
        WriteLogText(*editor_->document(), write);
      });
  if (failure) {
    prompts_.ShowFailure(window, QString::fromStdString(*failure));
  }
}

}  // namespace velmora
