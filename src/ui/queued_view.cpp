#include "ui/queued_view.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

namespace velmora {

int FramePeriodMs(double refreshRate) {
  const double rate = std::min<double>(refreshRate > 1 ? refreshRate : 60, MostFramesPerSecond);
  // Rounded up: never more draws a second than the rate.
  return static_cast<int>(std::ceil(1000 / rate));
}

void QueuedView::SetCaption(const std::string& text) {
  Record([&text](ViewChanges& changes) { changes.Caption = text; });
}

void QueuedView::SetMainCaption(const std::string& text) {
  Record([&text](ViewChanges& changes) { changes.MainCaption = text; });
}

void QueuedView::SetCurrentTaskCaption(const std::string& text) {
  Record([&text](ViewChanges& changes) { changes.CurrentTaskCaption = text; });
}

void QueuedView::ClearLog() {
  Record([](ViewChanges& changes) { changes.ClearLog(); });
}

void QueuedView::AddLogLine(ViewChanges& changes, std::string line) {
  changes.LogBytes += line.size();
  changes.LogLines.push_back(std::move(line));
  if (changes.LogBytes <= 2 * LogOutputBound) {
    return;
  }
  std::size_t gone = 0;
  while (changes.LogBytes > LogOutputBound && gone + 1 < changes.LogLines.size()) {
    changes.LogBytes -= changes.LogLines[gone++].size();
  }
  changes.LogLines.erase(changes.LogLines.begin(),
                         changes.LogLines.begin() + static_cast<std::ptrdiff_t>(gone));
}

void QueuedView::AppendLog(std::string text) {
  Record([&text](ViewChanges& changes) { AddLogLine(changes, std::move(text)); });
}

void QueuedView::AddLiveLines(ViewChanges& changes, std::string lines) {
  if (!lines.empty()) {
    lines.pop_back();
    AddLogLine(changes, std::move(lines));
  }
}

void QueuedView::AppendLiveOutput(OutputStream stream, std::string_view bytes) {
  Record([&](ViewChanges& changes) {
    std::string lines;
    live_.Feed(stream, bytes, lines);
    AddLiveLines(changes, std::move(lines));
    changes.LogOpenLine = live_.Open().value_or(std::string());
  });
}

void QueuedView::EndLiveOutput() {
  Record([&](ViewChanges& changes) {
    std::string lines;
    live_.End(lines);
    AddLiveLines(changes, std::move(lines));
    changes.LogOpenLine = std::string();
  });
}

void QueuedView::SetLogVisible(bool visible) {
  logVisible_ = visible;
  if (std::this_thread::get_id() != windowThread_) {
    Record([visible](ViewChanges& changes) { changes.LogVisible = visible; });
    return;
  }
  DrawAsked();
  ShowLog(visible);
}

void QueuedView::ShowTaskFailed() {
  Record([](ViewChanges& changes) { changes.TaskFailed = true; });
}

void QueuedView::ShowRunEnd(const RunEnd& end) {
  Record([&end](ViewChanges& changes) { changes.End = end; });
}

void QueuedView::DrawChanges(ViewChanges changes) {
  const std::optional<bool> logVisible = changes.LogVisible;
  Draw(std::move(changes));
  if (logVisible) {
    ShowLog(*logVisible);
  }
}

void QueuedView::SetProgressMin(int value) {
  progressMin_ = value;
  Record([value](ViewChanges& changes) { changes.ProgressMin = value; });
}

void QueuedView::SetProgressMax(int value) {
  progressMax_ = value;
  Record([value](ViewChanges& changes) { changes.ProgressMax = value; });
}

void QueuedView::SetProgressPosition(int value) {
  // Within the range, as a bar keeps it.
  progressPosition_ =
      progressMin_ <= progressMax_ ? std::clamp(value, progressMin_, progressMax_) : value;
  Record([value](ViewChanges& changes) { changes.ProgressPosition = value; });
}

void QueuedView::RequestClose() {
  Record([](ViewChanges& changes) { changes.CloseRequested = true; });
}

void QueuedView::Pause(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool QueuedView::DrawFrameEnd() {
  std::optional<ViewChanges> changes = changes_.TakeOrRelease();
  if (!changes) {
    return false;
  }
  DrawChanges(std::move(*changes));
  return true;
}

}  // namespace velmora
