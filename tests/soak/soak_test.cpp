// The built program left capturing for a minute while windows of this test and of
// probe_target processes appear and vanish under the cursor without pause, so that every
// tick reads a window that is new or gone. Throughout, the program must answer within a
// second and keep refreshing its readings; at the end its GDI objects, USER objects, kernel
// handles and memory must be where they were after the first seconds.
#include "app/app_fixture.h"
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
constexpr double kProbeTargetEveryMs = 2000;
constexpr size_t kProbeTargetsAlive = 2;

// ---- Resource counts of another process ----------------------------------------------

// Wine's documented counters are stubs (GetGuiResources gives 0 with error 120,
// GetProcessHandleCount gives 0), so each counter has a second source that counts the
// objects themselves. The system handle list's entries have pointer-sized fields, so one
// declaration serves both bitnesses.
using NtQuerySystemInformationFn = LONG(WINAPI*)(ULONG, void*, ULONG, ULONG*);
using NtQueryInformationProcessFn = LONG(WINAPI*)(HANDLE, ULONG, void*, ULONG, ULONG*);
constexpr ULONG kSystemHandleInformation = 16;
constexpr LONG kStatusInfoLengthMismatch = static_cast<LONG>(0xC0000004);

struct SystemHandleEntry {
    USHORT ownerPid;
    USHORT creatorBackTraceIndex;
    UCHAR objectType;
    UCHAR attributes;
    USHORT value;
    void* object;
    ULONG grantedAccess;
};

struct BasicProcessInformation {
    LONG_PTR exitStatus;
    void* peb;
    ULONG_PTR affinityMask;
    LONG_PTR basePriority;
    ULONG_PTR pid;
    ULONG_PTR parentPid;
};

template <typename Fn>
Fn NtFunction(const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("ntdll.dll"), name)));
}

// Kernel handles held by the process, from the system-wide handle list; -1 when unreadable.
long CountKernelHandles(DWORD pid) {
    static const auto query = NtFunction<NtQuerySystemInformationFn>("NtQuerySystemInformation");
    if (!query) return -1;
    std::vector<unsigned char> buffer(1 << 16);
    for (int attempt = 0; attempt < 8; ++attempt) {
        ULONG needed = 0;
        const LONG status = query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
        if (status == kStatusInfoLengthMismatch) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (status != 0) return -1;
        const ULONG count = *reinterpret_cast<const ULONG*>(buffer.data());
        const auto* entries = reinterpret_cast<const SystemHandleEntry*>(buffer.data() + sizeof(ULONG_PTR));
        long owned = 0;
        for (ULONG i = 0; i < count; ++i) owned += entries[i].ownerPid == static_cast<USHORT>(pid);
        return owned;
    }
    return -1;
}

struct GdiCount {
    long all = -1;
    long brushes = -1;
};

// The address of the process's GDI handle table (PEB->GdiSharedHandleTable); 0 when it
// cannot be read. Wine keeps it in the 64-bit PEB only, also for a 32-bit (WoW64) process,
// whose own PEB holds 0 there: a 32-bit reader asks for the 64-bit PEB.
ULONG64 GdiTableAddress(HANDLE process) {
    constexpr size_t kTableOffsetInPeb64 = 0xF8;
    ULONG64 peb64 = 0;
#ifdef _WIN64
    static const auto query = NtFunction<NtQueryInformationProcessFn>("NtQueryInformationProcess");
    BasicProcessInformation info{};
    ULONG length = 0;
    if (!query || query(process, 0, &info, sizeof(info), &length) != 0) return 0;
    peb64 = reinterpret_cast<ULONG64>(info.peb);
#else
    struct BasicProcessInformation64 {
        LONG exitStatus;
        ULONG pad;
        ULONG64 peb;
        ULONG64 affinityMask, basePriority, pid, parentPid;
    };
    using QueryFn = LONG(WINAPI*)(HANDLE, ULONG, void*, ULONG, ULONG*);
    static const auto query = NtFunction<QueryFn>("NtWow64QueryInformationProcess64");
    BasicProcessInformation64 info{};
    ULONG length = 0;
    if (!query || query(process, 0, &info, sizeof(info), &length) != 0) return 0;
    peb64 = info.peb;
#endif
    ULONG64 table = 0;
    SIZE_T read = 0;
    // A 32-bit reader reaches only the low 4 GB, where Wine keeps both (measured: the 64-bit
    // PEB just below the 32-bit one, the table near 0x870000).
    if (!peb64 || peb64 + kTableOffsetInPeb64 + sizeof(table) > static_cast<ULONG64>(~static_cast<ULONG_PTR>(0)) ||
        !ReadProcessMemory(process, reinterpret_cast<void*>(static_cast<ULONG_PTR>(peb64 + kTableOffsetInPeb64)), &table,
                           sizeof(table), &read)) {
        return 0;
    }
    return table <= static_cast<ULONG64>(~static_cast<ULONG_PTR>(0)) ? table : 0;
}

// Live objects in the process's GDI handle table: 65536 entries of 24 bytes (the same
// layout for both bitnesses under Wine), live when the type byte at offset 14 is set;
// 0x10 is a brush.
GdiCount CountGdiObjects(HANDLE process) {
    GdiCount count;
    constexpr size_t kEntries = 65536, kEntrySize = 24, kTypeOffset = 14;
    constexpr unsigned char kBrushType = 0x10;
    const ULONG64 table = GdiTableAddress(process);
    if (!table) return count;
    std::vector<unsigned char> entries(kEntries * kEntrySize);
    SIZE_T read = 0;
    if (!ReadProcessMemory(process, reinterpret_cast<void*>(static_cast<ULONG_PTR>(table)), entries.data(),
                           entries.size(), &read)) {
        return count;
    }
    count.all = count.brushes = 0;
    for (size_t i = 0; i < kEntries; ++i) {
        const unsigned char type = entries[i * kEntrySize + kTypeOffset];
        count.all += type != 0;
        count.brushes += type == kBrushType;
    }
    return count;
}

// Windows of the process, top-level and child: the USER objects it makes most of.
struct WindowWalk {
    DWORD pid;
    long count;
};

BOOL CALLBACK CountChildWindow(HWND, LPARAM param) {
    ++reinterpret_cast<WindowWalk*>(param)->count;
    return TRUE;
}

BOOL CALLBACK CountTopLevelWindow(HWND window, LPARAM param) {
    auto* walk = reinterpret_cast<WindowWalk*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == walk->pid) {
        ++walk->count;
        EnumChildWindows(window, CountChildWindow, param);
    }
    return TRUE;
}

long CountWindows(DWORD pid) {
    WindowWalk walk{pid, 0};
    EnumWindows(CountTopLevelWindow, reinterpret_cast<LPARAM>(&walk));
    return walk.count;
}

// The counters, each from its documented call and, where there is one, from a count of
// the objects themselves.
enum Counter { kGdiObjects, kBrushes, kUserObjects, kKernelHandles, kWorkingSetKb, kPagefileKb, kPrivateKb, kCounters };

struct CounterInfo {
    const char* name;
    const char* shortName;   // in the lines of samples
    const char* documented;  // nullptr: no documented call for it
    const char* counted;     // nullptr: nothing to count instead
    long slack;              // how much it may grow during the soak
};

// The slack. After the warm-up the program holds a fixed set of objects: per tick it
// replaces the swatch brush (one deleted, one made), takes and gives back a screen DC and
// a process snapshot, and rewrites texts in place. Between the baseline and the end it
// runs some 400 ticks at least (ticks came 60-130 ms apart on a loaded 2-core machine), so
// a leak of one object per tick, or per forty ticks, stands above these margins:
// - GDI objects, brushes: a DC or a brush that is in use at the moment of a reading
//   (readings moved between 278 and 282 objects while nothing leaked);
// - windows: none are made or destroyed per tick; 2 for a window the system makes lazily;
// - handles: a snapshot or a wait that is open at the moment of a reading (33 or 34);
// - memory: heap and stack pages that the allocator commits once and keeps, and the
//   working set that the system trims or grows (seen: +4 KB committed, +156 KB working
//   set); 1 MB lies below a leak of 2.5 KB per tick.
constexpr CounterInfo kCounterInfo[kCounters] = {
    {"GDI objects", "gdi", "GetGuiResources(GR_GDIOBJECTS)", "live entries of its GDI handle table", 8},
    {"  of them brushes", "brush", nullptr, "brush entries of its GDI handle table", 4},
    {"USER objects", "user", "GetGuiResources(GR_USEROBJECTS)", "its windows (EnumWindows/EnumChildWindows)", 2},
    {"kernel handles", "handles", "GetProcessHandleCount", "its entries of the system handle list", 4},
    {"working set KB", "wsKB", "GetProcessMemoryInfo WorkingSetSize", nullptr, 1024},
    {"pagefile usage KB", "pfKB", "GetProcessMemoryInfo PagefileUsage", nullptr, 1024},
    {"private bytes KB", "privKB", "GetProcessMemoryInfo PrivateUsage", nullptr, 1024},
};

struct Reading {
    long documented[kCounters];  // -1: no documented call
    DWORD documentedError[kCounters];
    long counted[kCounters];     // -1: nothing counted
};

Reading ReadResources(HANDLE process, DWORD pid) {
    Reading r;
    for (int i = 0; i < kCounters; ++i) r.documented[i] = r.counted[i] = -1, r.documentedError[i] = 0;
    const auto guiResources = [&](Counter c, DWORD which) {
        SetLastError(0);
        r.documented[c] = static_cast<long>(GetGuiResources(process, which));
        r.documentedError[c] = GetLastError();
    };
    guiResources(kGdiObjects, GR_GDIOBJECTS);
    guiResources(kUserObjects, GR_USEROBJECTS);
    DWORD handles = 0;
    SetLastError(0);
    r.documented[kKernelHandles] = GetProcessHandleCount(process, &handles) ? static_cast<long>(handles) : 0;
    r.documentedError[kKernelHandles] = GetLastError();
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof(memory);
    if (GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof(memory))) {
        r.documented[kWorkingSetKb] = static_cast<long>(memory.WorkingSetSize / 1024);
        r.documented[kPagefileKb] = static_cast<long>(memory.PagefileUsage / 1024);
        r.documented[kPrivateKb] = static_cast<long>(memory.PrivateUsage / 1024);
    }
    const GdiCount gdi = CountGdiObjects(process);
    r.counted[kGdiObjects] = gdi.all;
    r.counted[kBrushes] = gdi.brushes;
    r.counted[kUserObjects] = CountWindows(pid);
    r.counted[kKernelHandles] = CountKernelHandles(pid);
    return r;
}

// Which source a counter is checked from: the documented call when it gives a real number
// (0 is what Wine's stubs give; the program always holds some of each), else the count.
enum class Source { Documented, Counted, None };

Source SourceOf(const Reading& baseline, Counter c) {
    if (baseline.documented[c] > 0) return Source::Documented;
    if (baseline.counted[c] > 0) return Source::Counted;
    return Source::None;
}

long ValueOf(const Reading& r, Counter c, Source s) {
    return s == Source::Documented ? r.documented[c] : s == Source::Counted ? r.counted[c] : -1;
}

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
// first injected Alt sometimes arrives too late and F1 goes through as a plain key.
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
    double worstRefillMs = 0, clearedAt = 0, firstRefillAt = 0, totalTickMs = 0;
    int refillStage = 0, refillChecks = 0, refillsLate = 0, tickSamples = 0;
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
        } else if (refillStage != 0 && !TextOf(xBox).empty()) {
            const double refilledAt = NowMs(), waited = refilledAt - clearedAt;
            worstRefillMs = std::max(worstRefillMs, waited);
            ++refillChecks;
            refillsLate += waited > kAnswerTimeoutMs;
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
