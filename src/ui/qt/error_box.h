// The standard error box: the error's message with the choice to ignore it or end the program.
#pragma once

#include <string>

#include "run/progress_view.h"

class QMessageBox;
class QWidget;

namespace velmora {

class MessageErrorBox : public IErrorBox {
 public:
  explicit MessageErrorBox(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }
  bool IgnoreError(const std::string& message) override;
  void Dismiss() override;

 private:
  QWidget* parent_;
  QMessageBox* showing_ = nullptr;  // the box of the IgnoreError that runs
};

}  // namespace velmora
