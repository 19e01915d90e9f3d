// Sends within the benchmark's thread: what any message hook on the thread (the skin
// engine's) adds to every send, measured before and after the program's start-up.
#pragma once

#include "bench/clock_stats.h"

struct ThreadSends {
    Stats sendNull, setText;
};

ThreadSends MeasureThreadSends();
void ReportThreadSends(const ThreadSends& before, const ThreadSends& after);
