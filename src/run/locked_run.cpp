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

void LockedRun::Close() {
  const auto held = handOver_->Lock();
  handOver_->Close();
}

}  // namespace velmora
