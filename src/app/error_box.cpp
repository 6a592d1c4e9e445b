#include "app/error_box.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QString>

namespace velmora {

bool MessageErrorBox::IgnoreError(const std::string& message) {
  QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(),
                  QString::fromStdString(message), QMessageBox::NoButton, parent_);
  QPushButton* ignore = box.addButton(QStringLiteral("&Ignore"), QMessageBox::AcceptRole);
  box.addButton(QStringLiteral("&End the program"), QMessageBox::DestructiveRole);
  box.setDefaultButton(ignore);
  box.exec();
  return box.clickedButton() == ignore;
}

}  // namespace velmora
