// The built program left capturing for a minute while windows of this test and of
// probe_target processes appear and vanish under the cursor without pause, so that every
// tick reads a window that is new or gone. Throughout, the program must answer within a
// second and keep refreshing its readings; at the end its GDI objects, USER objects, kernel
// handles and memory must be where they were after the first seconds.
#include "app/app_fixture.h"
#include "soak/resource_counts.h"
#include "common/raii.h"
#include "support/test_windows.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

using app_testing::ControlOf;
using app_testing::TextOf;
using testing_support::ChildProcess;
using testing_support::MoveCursorTo;
using testing_support::NowMs;
using testing_support::PumpFor;
using testing_support::TestWindow;
using namespace soak;

namespace {

// Where the windows come and go: away from the main window, which is centred.
constexpr RECT kChurnRect{1300, 100, 1500, 300};
constexpr int kCursorX = 1400;
constexpr int kCursorY = 200;

constexpr double kSoakMs = 60000;
constexpr double kWarmUpMs = 5000;            // the baseline is taken this long into the soak
constexpr double kResourceSampleEveryMs = 5000;
constexpr DWORD kChurnStepMs = 5;            // well under one tick: every tick sees a change
constexpr DWORD kAnswerTimeoutMs = 1000;      // the program must answer within this
constexpr double kNullEveryMs = 250;
constexpr double kHandlePollEveryMs = 40;
constexpr double kRefreshCheckEveryMs = 1000;
constexpr double kRefillSliceMs = 5000;       // refills are counted per slice of the soak
constexpr int kRefillSlices = static_cast<int>(kSoakMs / kRefillSliceMs);
constexpr double kProbeTargetEveryMs = 2000;
constexpr size_t kProbeTargetsAlive = 2;

// ---- The windows that come and go ----------------------------------------------------

// A thread of its own that shows a window under the cursor, then takes it away, then shows
// a new one, every few milliseconds and in a new colour each time, pumping its messages
// all the while so that the program's reads of these windows are answered at once.
class WindowChurn {
public:
    WindowChurn() : thread_([this] { Run(); }) {}
    ~WindowChurn() { Stop(); }
    WindowChurn(const WindowChurn&) = delete;
    WindowChurn& operator=(const WindowChurn&) = delete;

    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    long created() const { return created_; }

private:
    void Run() {
        std::unique_ptr<TestWindow> shown;
        for (long step = 0; !stop_; ++step) {
            if (shown) {
                shown.reset();  // gone: the tick reads what lies below
            } else {
                const COLORREF color = RGB(step * 37 % 256, step * 91 % 256, step * 53 % 256);
                shown = std::make_unique<TestWindow>(TestWindow::Options{
                    kChurnRect, WS_POPUP | WS_VISIBLE, WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, nullptr, color});
                ++created_;
            }
            PumpFor(kChurnStepMs);
        }
    }

    std::atomic<bool> stop_{false};
    std::atomic<long> created_{0};
    std::thread thread_;  // last, so that it starts after the members it uses
};

// probe_target processes whose windows cover the same place, started one after another;
// the oldest is asked to close when there are more than a few.
class ProbeTargets {
public:
    explicit ProbeTargets(HANDLE job) : job_(job) {}

    void StartOne() {
        Target t;
        t.title = "soak target " + std::to_string(++started_);
        const std::string arguments =
            std::to_string(kChurnRect.left) + " " + std::to_string(kChurnRect.top) + " " +
            std::to_string(kChurnRect.right - kChurnRect.left) + " " +
            std::to_string(kChurnRect.bottom - kChurnRect.top) + " \"" + t.title + "\"";
        // Under load Wine now and then refuses a process start outright; that is the
        // harness's trouble, not the program's, so one refused start is tried again.
        for (int attempt = 0; attempt < 2; ++attempt) {
            t.process = std::make_unique<ChildProcess>("probe_target.exe", arguments);
            if (t.process->started()) break;
            std::printf("soak: starting %s failed (error %lu)\n", t.title.c_str(), t.process->startError());
            Sleep(200);
        }
        if (!t.process->started()) {
            ++failedToStart_;
            return;
        }
        AssignProcessToJobObject(job_, t.process->process());
        targets_.push_back(std::move(t));
    }

    // Asks the oldest beyond the first few to close; collects those that have ended.
    void Tend() {
        size_t open = 0;
        for (Target& t : targets_) open += !t.closing;
        for (Target& t : targets_) {
            if (open <= kProbeTargetsAlive) break;
            if (t.closing) continue;
            if (HWND w = FindWindowA("VarnholtProbeTarget", t.title.c_str())) {
                PostMessageA(w, WM_CLOSE, 0, 0);
                t.closing = true;
                --open;
            }
        }
        for (auto it = targets_.begin(); it != targets_.end();) {
            const DWORD code = it->process->WaitForExit(0);
            if (code == STILL_ACTIVE) {
                ++it;
                continue;
            }
            (code == 0 ? endedWithZero_ : endedOtherwise_) += 1;
            it = targets_.erase(it);
        }
    }

    // Closes all and waits for them, within the time given; the rest are ended.
    void CloseAll(DWORD timeoutMs) {
        for (Target& t : targets_) {
            if (HWND w = FindWindowA("VarnholtProbeTarget", t.title.c_str())) PostMessageA(w, WM_CLOSE, 0, 0);
            t.closing = true;
        }
        const double deadline = NowMs() + timeoutMs;
        while (!targets_.empty() && NowMs() < deadline) {
            Tend();
            Sleep(20);
        }
        targets_.clear();
    }

    int started() const { return started_; }
    int failedToStart() const { return failedToStart_; }
    int endedWithZero() const { return endedWithZero_; }
    int endedOtherwise() const { return endedOtherwise_; }

private:
    struct Target {
        std::string title;
        std::unique_ptr<ChildProcess> process;
        bool closing = false;
    };
    HANDLE job_;
    std::deque<Target> targets_;
    int started_ = 0, failedToStart_ = 0, endedWithZero_ = 0, endedOtherwise_ = 0;
};

// ---- The program, driven from outside ------------------------------------------------

// Empties an edit box of the program; the time it did so.
double ClearBox(HWND box) {
    DWORD_PTR result = 0;
    SendMessageTimeoutA(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""), SMTO_ABORTIFHUNG, kAnswerTimeoutMs, &result);
    return NowMs();
}

// Alt+F1 in the order a person presses it, again when no reading follows: under Wine the
// first injected Alt sometimes arrives too late and F1 goes through as a plain key. (The
// end-to-end test presses Alt+F1 once, with real input, so a program that ignored the first
// press fails there.)
bool StartCapture(HWND mainWindow) {
    HWND x = ControlOf(mainWindow, "X编辑框");
    const std::string expected = std::to_string(kCursorX);
    for (int attempt = 0; attempt < 3; ++attempt) {
        testing_support::InjectAltChord(VK_F1);
        if (testing_support::PumpUntil([&] { return TextOf(x) == expected; }, 1500)) return true;
    }
    return false;
}

void PrintReading(const char* when, const Reading& r) {
    std::printf("soak: %-9s", when);
    for (int c = 0; c < kCounters; ++c) {
        std::printf(" %s=%ld/%ld", kCounterInfo[c].shortName, r.documented[c], r.counted[c]);
    }
    std::printf("   (documented/counted)\n");
    std::fflush(stdout);
}

TEST(ResourceCounts, SeeObjectsAndHandlesThatAProcessLeaks) {
    // The counts that stand in for Wine's stubs must see a real leak, or the soak below
    // would pass whatever the program does. This process leaks on purpose and frees again.
    KernelHandle self(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, GetCurrentProcessId()));
    ASSERT_TRUE(self.valid());
    TestWindow warmUp({{0, 0, 10, 10}, WS_POPUP});  // first-use objects, before the baseline
    const Reading before = ReadResources(self.get(), GetCurrentProcessId());
    std::vector<GdiObject<HBRUSH>> brushes;
    for (int i = 0; i < 50; ++i) brushes.emplace_back(CreateSolidBrush(RGB(i, 0, 0)));
    std::vector<KernelHandle> events;
    for (int i = 0; i < 5; ++i) events.emplace_back(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    std::vector<std::unique_ptr<TestWindow>> windows;
    for (int i = 0; i < 3; ++i) windows.push_back(std::make_unique<TestWindow>(TestWindow::Options{{0, 0, 10, 10}, WS_POPUP}));
    const Reading during = ReadResources(self.get(), GetCurrentProcessId());
    EXPECT_EQ(during.counted[kBrushes] - before.counted[kBrushes], 50);
    EXPECT_GE(during.counted[kGdiObjects] - before.counted[kGdiObjects], 50);
    EXPECT_EQ(during.counted[kKernelHandles] - before.counted[kKernelHandles], 5);
    EXPECT_EQ(during.counted[kUserObjects] - before.counted[kUserObjects], 3);
    brushes.clear();
    events.clear();
    windows.clear();
    const Reading after = ReadResources(self.get(), GetCurrentProcessId());
    EXPECT_EQ(after.counted[kBrushes], before.counted[kBrushes]);
    EXPECT_EQ(after.counted[kKernelHandles], before.counted[kKernelHandles]);
    EXPECT_EQ(after.counted[kUserObjects], before.counted[kUserObjects]);
}

TEST(Soak, CapturingOverWindowsThatComeAndGoStaysResponsiveAndHoldsItsResourcesFlat) {
    const KernelHandle job = testing_support::KillOnCloseJob();
    ChildProcess program("Varnholt.exe", "");
    ASSERT_TRUE(program.started());
    AssignProcessToJobObject(job.get(), program.process());
    HWND mainWindow = testing_support::WaitForWindow("Quillmar", "Varnholt ", 10000);
    ASSERT_NE(mainWindow, nullptr);
    // The main window exists hidden while its controls are made; it is shown when start-up is done.
    ASSERT_TRUE(testing_support::PumpUntil([&] { return IsWindowVisible(mainWindow) != FALSE; }, 10000));
    const KernelHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, program.pid()));
    ASSERT_TRUE(process.valid());
    HWND handleBox = ControlOf(mainWindow, "句柄编辑框");
    HWND xBox = ControlOf(mainWindow, "X编辑框");
    ASSERT_NE(handleBox, nullptr);
    ASSERT_NE(xBox, nullptr);

    ASSERT_TRUE(MoveCursorTo(kCursorX, kCursorY));
    ASSERT_TRUE(StartCapture(mainWindow)) << "Alt+F1 did not start capture";

    // Reading the GDI handle table from outside brings its 1.5 MB into the program's
    // working set and commit charge; a first reading now keeps that out of the comparison.
    ReadResources(process.get(), program.pid());

    const double soakStart = NowMs();
    ProbeTargets targets(job.get());
    WindowChurn churn;

    // Responsiveness: WM_NULL round trips, and how long a cleared box stays empty (a tick
    // refills it), since a thread stuck inside a send of its own still answers WM_NULL.
    double worstNullMs = 0, longestNullGapMs = 0, lastNullAt = soakStart;
    int nullSamples = 0, nullUnanswered = 0;
    // A clear that no tick refills within the answer time-out counts as late, so capture
    // that stops for good fails as surely as capture that stalls; and every slice of the
    // soak must have its refills, so capture that stops halfway cannot pass on the first half.
    double worstRefillMs = 0, clearedAt = 0, firstRefillAt = 0, totalTickMs = 0;
    int refillStage = 0, refillChecks = 0, refillsLate = 0, tickSamples = 0;
    int refillsInSlice[kRefillSlices] = {};
    // Readings: how often the handle box changed and how many windows it named.
    std::string lastHandle = TextOf(handleBox);
    std::set<std::string> handlesSeen;
    int handlePolls = 0, handleChanges = 0;

    Reading baseline{};
    bool haveBaseline = false;
    double nextNull = soakStart, nextPoll = soakStart, nextRefill = soakStart + kRefreshCheckEveryMs;
    double nextTarget = soakStart, nextSample = soakStart + kWarmUpMs;
    for (double now = NowMs(); now - soakStart < kSoakMs; now = NowMs()) {
        if (now >= nextNull) {
            nextNull += kNullEveryMs;
            DWORD_PTR result = 0;
            const double t0 = NowMs();
            const bool answered = SendMessageTimeoutA(mainWindow, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kAnswerTimeoutMs,
                                                      &result) != 0;
            const double t1 = NowMs();
            worstNullMs = std::max(worstNullMs, t1 - t0);
            longestNullGapMs = std::max(longestNullGapMs, t1 - lastNullAt);
            lastNullAt = t1;
            ++nullSamples;
            nullUnanswered += !answered;
        }
        if (now >= nextPoll) {
            nextPoll += kHandlePollEveryMs;
            const std::string handle = TextOf(handleBox);
            ++handlePolls;
            if (handle != lastHandle) ++handleChanges;
            lastHandle = handle;
            handlesSeen.insert(handle);
        }
        // Each check clears the box twice: the first refill shows that ticks still come, and
        // the time from it to the second is one tick interval.
        if (refillStage == 0 && now >= nextRefill) {
            nextRefill += kRefreshCheckEveryMs;
            clearedAt = ClearBox(xBox);
            refillStage = 1;
        } else if (refillStage != 0 && TextOf(xBox).empty()) {
            if (NowMs() - clearedAt > kAnswerTimeoutMs) {
                // Not refilled in time: late, and the next check clears afresh.
                worstRefillMs = std::max(worstRefillMs, NowMs() - clearedAt);
                ++refillsLate;
                refillStage = 0;
            }
        } else if (refillStage != 0) {
            const double refilledAt = NowMs(), waited = refilledAt - clearedAt;
            worstRefillMs = std::max(worstRefillMs, waited);
            ++refillChecks;
            refillsLate += waited > kAnswerTimeoutMs;
            const int slice = static_cast<int>((refilledAt - soakStart) / kRefillSliceMs);
            if (slice < kRefillSlices) ++refillsInSlice[slice];
            if (refillStage == 1) {
                firstRefillAt = refilledAt;
                clearedAt = ClearBox(xBox);
                refillStage = 2;
            } else {
                totalTickMs += refilledAt - firstRefillAt;
                ++tickSamples;
                refillStage = 0;
            }
        }
        if (now >= nextTarget) {
            nextTarget += kProbeTargetEveryMs;
            targets.StartOne();
        }
        targets.Tend();
        if (now >= nextSample) {
            nextSample += kResourceSampleEveryMs;
            const Reading r = ReadResources(process.get(), program.pid());
            if (!haveBaseline) baseline = r, haveBaseline = true;
            char when[16];
            std::snprintf(when, sizeof(when), "%5.1f s", (NowMs() - soakStart) / 1000);
            PrintReading(when, r);
        }
        Sleep(5);
    }
    // A box cleared at the very end and still empty once the time-out has passed is late too.
    if (refillStage != 0) {
        testing_support::PumpUntil([&] { return !TextOf(xBox).empty(); }, kAnswerTimeoutMs + 100);
        if (TextOf(xBox).empty()) ++refillsLate;
    }
    const Reading final = ReadResources(process.get(), program.pid());
    const double soakSeconds = (NowMs() - soakStart) / 1000;
    churn.Stop();
    targets.CloseAll(5000);
    PrintReading("end", final);

    std::printf("soak: %.1f s of capture; %ld test windows shown, %d probe_target processes (%d ended with 0, "
                "%d otherwise, %d failed to start)\n",
                soakSeconds, churn.created(), targets.started(), targets.endedWithZero(), targets.endedOtherwise(),
                targets.failedToStart());
    std::printf("soak: WM_NULL: %d round trips, worst %.1f ms, %d unanswered within %lu ms, longest gap %.1f ms\n",
                nullSamples, worstNullMs, nullUnanswered, static_cast<unsigned long>(kAnswerTimeoutMs),
                longestNullGapMs);
    std::printf("soak: cleared X box refilled by a tick %d times, worst after %.1f ms, %d later than %lu ms; "
                "ticks %.1f ms apart on average\n",
                refillChecks, worstRefillMs, refillsLate, static_cast<unsigned long>(kAnswerTimeoutMs),
                tickSamples ? totalTickMs / tickSamples : 0.0);
    std::printf("soak: refills per %.0f s of the soak:", kRefillSliceMs / 1000);
    for (int refills : refillsInSlice) std::printf(" %d", refills);
    std::printf("\n");
    std::printf("soak: handle box read %d times, changed %d times, named %zu different windows\n", handlePolls,
                handleChanges, handlesSeen.size());
    ASSERT_TRUE(haveBaseline);
    for (int i = 0; i < kCounters; ++i) {
        const Counter c = static_cast<Counter>(i);
        const CounterInfo& info = kCounterInfo[c];
        const Source source = SourceOf(baseline, c);
        if (info.documented && source != Source::Documented) {
            std::printf("soak: %-18s %s gives %ld (error %lu) under this system\n", info.name, info.documented,
                        baseline.documented[c], static_cast<unsigned long>(baseline.documentedError[c]));
        }
        if (source == Source::None) {
            std::printf("soak: %-18s not checked: nothing gives a real number here\n", info.name);
            continue;
        }
        const long before = ValueOf(baseline, c, source), after = ValueOf(final, c, source);
        std::printf("soak: %-18s %ld -> %ld (%+ld, slack %ld) from %s\n", info.name, before, after, after - before,
                    info.slack, source == Source::Documented ? info.documented : info.counted);
        EXPECT_LE(after - before, info.slack) << info.name << " grew during the soak";
    }
    std::fflush(stdout);
    // Every counter but private bytes (which Wine leaves at 0, while pagefile usage covers the
    // same memory) must have had a real source.
    for (Counter c : {kGdiObjects, kBrushes, kUserObjects, kKernelHandles, kWorkingSetKb, kPagefileKb}) {
        EXPECT_NE(SourceOf(baseline, c), Source::None) << kCounterInfo[c].name;
    }

    EXPECT_EQ(nullUnanswered, 0);
    EXPECT_LT(worstNullMs, kAnswerTimeoutMs);
    EXPECT_LE(longestNullGapMs, 1000 + kAnswerTimeoutMs) << "WM_NULL was not sampled about once a second";
    EXPECT_GE(refillChecks, static_cast<int>(kSoakMs / kRefreshCheckEveryMs));
    EXPECT_EQ(refillsLate, 0) << "capture stopped refreshing its readings for over a second";
    // A healthy run refills twice per check, so about ten times per slice; half of that is
    // asked of every slice.
    const int refillsPerSlice = static_cast<int>(kRefillSliceMs / kRefreshCheckEveryMs);
    for (int slice = 0; slice < kRefillSlices; ++slice) {
        EXPECT_GE(refillsInSlice[slice], refillsPerSlice)
            << "too few refills from " << slice * kRefillSliceMs / 1000 << " s to "
            << (slice + 1) * kRefillSliceMs / 1000 << " s of the soak";
    }
    EXPECT_GE(handlesSeen.size(), 100u) << "the readings did not follow the windows under the cursor";
    EXPECT_EQ(targets.endedOtherwise() + targets.failedToStart(), 0);

    // Esc in the program ends it with exit code 0.
    SetForegroundWindow(mainWindow);
    PumpFor(100);
    keybd_event(VK_ESCAPE, 0, 0, 0);
    keybd_event(VK_ESCAPE, 0, KEYEVENTF_KEYUP, 0);
    EXPECT_EQ(program.WaitForExit(5000), 0u);
}

}  // namespace
