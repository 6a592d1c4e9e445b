#include "ui/qt/error_box.h"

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
  showing_ = &box;
  box.exec();
  showing_ = nullptr;
  return box.clickedButton() == ignore;
}

void MessageErrorBox::Dismiss() {
  if (showing_ != nullptr) {
    showing_->done(QDialog::Rejected);
  }
}

}  // namespace velmora
