// The pieces PumpingDelay is made of, apart so that tests can drive the path it takes
// when its waitable timer fails. The program itself only calls PumpingDelay.
#pragma once

#include <windows.h>

// The performance-counter value the given number of milliseconds from now.
LONGLONG DeadlineAfter(int milliseconds);

// Dispatches messages until the set timer fires and the deadline has passed. With no
// timer (nullptr), or when the wait on it fails, it goes on with DispatchUntilDeadline.
void WaitForTimerOrDeadline(HANDLE timer, LONGLONG deadline);

// Dispatches messages as they arrive until the performance counter reaches the deadline;
// returns at once when it has already passed.
void DispatchUntilDeadline(LONGLONG deadline);

// Takes the waiting messages one at a time and dispatches them through
// DispatchLoopMessage; stops at an empty queue, at a WM_QUIT, which stays queued, or
// once the performance counter has reached the deadline.
void DispatchPendingMessages(LONGLONG deadline);
