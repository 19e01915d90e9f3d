// Sends within the benchmark's thread: what any message hook on the thread would add to every
// send, measured before and after the program's start-up. After start-up also a message to
// the main window itself, whose frame the skin engine draws: it goes through the engine's
// window procedure before the program's.
#pragma once

#include "bench/clock_stats.h"

struct ThreadSends {
    Stats sendNull, setText, sendNullToMain;
};

ThreadSends MeasureThreadSends();
void ReportThreadSends(const ThreadSends& before, const ThreadSends& after);
