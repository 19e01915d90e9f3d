/*
 * Reads time in microseconds from the performance counter, sums up samples as nearest-rank
 * percentiles, and pumps this thread's messages within a time limit. TimeEach makes untimed
 * warm-up calls, then times each call with NowUs and passes the samples to StatsOf, which sorts
 * them and reads the percentiles. PumpUntil alternates PumpPending with waits of at most 5 ms
 * until the condition holds or the deadline passes. PumpFor is PumpUntil with a condition that
 * never holds.
 */
#include "bench/clock_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "input/message_loop.h"

double NowUs() {
    // The counter frequency is read only once, on the first call, and kept in a function-local
    // static.
    static const double ticksPerUs = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart) / 1e6;
    }();
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) / ticksPerUs;
}

double Percentile(const std::vector<double>& sorted, double p) {
    // Nearest rank: with 1000 samples, p 0.99 gives rank 990 and sorted[989], and p 0.5 gives rank
    // 500 and sorted[499]. The clamps keep p 0 on the first sample and p above 1 on the last.
    size_t rank = static_cast<size_t>(std::ceil(p * static_cast<double>(sorted.size())));
    if (rank < 1) rank = 1;
    return sorted[std::min(rank, sorted.size()) - 1];
}

Stats StatsOf(std::vector<double> samples) {
    if (samples.empty()) return Stats{};
    // The samples are taken by value, so sorting leaves the caller's vector unchanged.
    std::sort(samples.begin(), samples.end());
    return Stats{Percentile(samples, 0.5), Percentile(samples, 0.99), true};
}

RatioStats RatioStatsOf(std::vector<double> ratios) {
    if (ratios.empty()) return RatioStats{};
    std::sort(ratios.begin(), ratios.end());
    return RatioStats{Percentile(ratios, 0.5), Percentile(ratios, 0.1), Percentile(ratios, 0.9), true};
}

void Progress(const char* what) {
    std::fprintf(stderr, "capture_bench: %s\n", what);
    std::fflush(stderr);
}

void PumpPending() {
    const double end = NowUs() + 1e6;
    MSG msg;
    // The clock is checked before each PeekMessageA, so a queue that keeps refilling is left after
    // one second.
    while (NowUs() < end && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message != WM_QUIT) DispatchLoopMessage(msg);
    }
}

bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    const double deadline = NowUs() + timeoutMs * 1000.0;
    for (;;) {
        PumpPending();
        if (condition()) return true;
        const double leftMs = (deadline - NowUs()) / 1000.0;
        if (leftMs <= 0) return false;
        // The wait is capped at 5 ms so the condition is checked often. Below that, the time left
        // is truncated and 1 is added (2.4 ms waits 3), so the wait is never 0 ms. Any queued
        // input ends the wait early.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, leftMs < 5 ? static_cast<DWORD>(leftMs) + 1 : 5, QS_ALLINPUT);
    }
}

void PumpFor(DWORD ms) {
    PumpUntil([] { return false; }, ms);
}

Stats TimeEach(const std::function<void()>& body, Between between) {
    for (int i = 0; i < kWarmUpCalls; ++i) {
        if (between == Between::Repaint) PumpPending();
        body();
    }
    std::vector<double> samples;
    samples.reserve(kSamples);
    for (int i = 0; i < kSamples; ++i) {
        if (between == Between::Repaint) PumpPending();
        // Pumping happens before t0 is read, so the repaint cost stays out of the sample.
        const double t0 = NowUs();
        body();
        samples.push_back(NowUs() - t0);
    }
    // Dispatches the repaints that the last timed call left behind.
    PumpPending();
    return StatsOf(std::move(samples));
}
