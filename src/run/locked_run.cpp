#include "run/locked_run.h"

namespace velmora {

LockedRun::LockedRun(std::shared_ptr<LockedHandOver> handOver, RunControllerParts parts)
    : handOver_(std::move(handOver)) {
  parts.HandOver = handOver_;
  controller_ = std::make_unique<RunController>(std::move(parts));
  const auto held = handOver_->Lock();
  controller_->FormCreate();
}

LockedRun::~LockedRun() {
  Close();
  controller_.reset();
}

void LockedRun::Show() {
  With([](RunController& controller) { controller.Show(); });
}

bool LockedRun::CloseQuery() {
  return With([](RunController& controller) { return controller.FormCloseQuery(); });
}

void LockedRun::KeyDown(ShiftState shift) {
  With([shift](RunController& controller) { controller.FormKeyDown(shift); });
}

void LockedRun::Interrupt() {
  With([](RunController& controller) { controller.Interrupt(); });
}

void LockedRun::Terminate(int signalNumber) {
  With([signalNumber](RunController& controller) { controller.Terminate(signalNumber); });
}

int LockedRun::ExitStatus() const {
  return With([](const RunController& controller) { return controller.ExitStatus(); });
}

RunOutcome LockedRun::Outcome() const {
  return With([](const RunController& controller) { return controller.Outcome(); });
}

void LockedRun::Close() {
  const auto held = handOver_->Lock();
  handOver_->Close();
}

}  // namespace velmora
