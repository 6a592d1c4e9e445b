// The benchmarks' measure of a Qt window's thread: the event loop runs from `start` until
// `done`, while a zero-delay probe timer records the gaps between its turns.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace velmora::bench {

struct LoopTimes {
  double TotalMs = 0;
  double LongestStallMs = 0;  // the longest the loop was held at once
};

// `done` is asked at every turn once `start` has run; the clock starts just before.
inline LoopTimes MeasureEventLoop(const std::function<void()>& start,
                                  const std::function<bool()>& done) {
  QElapsedTimer clock;
  qint64 last = 0;
  qint64 longest = 0;
  bool started = false;
  QTimer probe;
  probe.setInterval(0);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    longest = std::max(longest, now - last);
    last = now;
    if (started && done()) {
      QCoreApplication::quit();
    }
  });
  clock.start();
  probe.start();
  QTimer::singleShot(0, [&] {
    started = true;
    start();
  });
  QCoreApplication::exec();
  return {static_cast<double>(clock.nsecsElapsed()) / 1e6, static_cast<double>(longest) / 1e6};
}

}  // namespace velmora::bench
