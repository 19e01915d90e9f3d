// The benchmark's clock, its statistics, and the message pumping that runs between timed calls.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

constexpr int kSamples = 1000;    // timed calls (or pairs) per row
constexpr int kWarmUpCalls = 50;  // untimed calls before them

// Microseconds from an arbitrary origin, by QueryPerformanceCounter (GetTickCount moves in
// 16 ms steps under Wine).
double NowUs();

struct Stats {
    double median = 0;
    double p99 = 0;
    bool valid = false;
};

// The median of ratios and the spread around it.
struct RatioStats {
    double median = 0;
    double p10 = 0;
    double p90 = 0;
    bool valid = false;
};

// Nearest-rank percentile of sorted samples.
double Percentile(const std::vector<double>& sorted, double p);

Stats StatsOf(std::vector<double> samples);
RatioStats RatioStatsOf(std::vector<double> ratios);

// What the benchmark is doing, on standard error, so that a slow step can be told apart
// from a stuck one.
void Progress(const char* what);

// Dispatches what is queued, the way the program's loops do, for at most a second (a queue
// that never runs dry cannot hold the caller). A WM_QUIT (the main window posts one when it
// goes) is dropped: the benchmark goes on.
void PumpPending();

// Pumps until the condition holds (true) or the time is up (false).
bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs);

void PumpFor(DWORD ms);

enum class Between { Nothing, Repaint };

// Times `body` once per sample. For a body that writes into the main window, Repaint
// dispatches what is queued (the repaints) before each call, so that every call starts from
// the state a timer tick would find; that costs far more than the calls themselves, so the
// probes, which invalidate nothing, are timed back to back.
Stats TimeEach(const std::function<void()>& body, Between between = Between::Nothing);
