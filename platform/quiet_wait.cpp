/*
 * Runs a local event loop that skips user input until it quits or a single-shot timer stops it; a
 * negative timeout counts as zero.
 */
#include "platform/quiet_wait.h"

#include <QEventLoop>
#include <QTimer>
#include <algorithm>

namespace pictavo {

void RunWithoutInput(QEventLoop& loop, int timeoutMs) {
  QTimer timeout;
  timeout.setSingleShot(true);
  QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
  timeout.start(std::max(timeoutMs, 0));
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void WaitWithoutInput(int milliseconds) {
  QEventLoop loop;
  RunWithoutInput(loop, milliseconds);
}

}  // namespace pictavo
