#include "ui/qt/document_chooser.h"

#include <QFile>
#include <QFileDialog>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>
#include <memory>

namespace velmora {

std::optional<std::string> ChooseTaskDocument(NativeHandle stopSignals) {
  // No folder given: the working folder, the home folder of a start from the menu.
  QFileDialog dialog(nullptr, QString::fromUtf8(ChooseDocumentCaption), QString(),
                     QStringLiteral("Task documents (*.json);;All files (*)"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  std::unique_ptr<QSocketNotifier> stop;
  if (stopSignals != NullHandle) {
    stop =
        std::make_unique<QSocketNotifier>(static_cast<qintptr>(stopSignals), QSocketNotifier::Read);
    QObject::connect(stop.get(), &QSocketNotifier::activated, &dialog, [&stop, &dialog] {
      // Once: the signal stays readable until the run takes it.
      stop->setEnabled(false);
      dialog.reject();
    });
  }
  if (dialog.exec() != QDialog::Accepted) {
    return std::nullopt;
  }
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty() || files.front().isEmpty()) {
    return std::nullopt;
  }
  return QFile::encodeName(files.front()).toStdString();
}

}  // namespace velmora
