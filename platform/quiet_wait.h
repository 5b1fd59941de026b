#pragma once
// Waiting on the user-interface thread while the rest of the program holds still: timers,
// painting and replies from the display and the session bus go on, keyboard and mouse
// input waits until afterwards.
class QEventLoop;

namespace pictavo {

// Runs the loop without user input until it quits or `timeoutMs` has passed.
void RunWithoutInput(QEventLoop& loop, int timeoutMs);
void WaitWithoutInput(int milliseconds);

}  // namespace pictavo
