#include "bench/program_process.h"

#include <algorithm>
#include <vector>

#include "app/form.h"
#include "app/main_window.h"
#include "bench/clock_stats.h"
#include "bench/report.h"
#include "bench/windows_processes.h"

namespace {

constexpr DWORD kCaptureRunMs = 10000;
constexpr int kStartRuns = 5;

// A control of another process's main window, by the id its layout row gives it.
HWND ControlOf(HWND mainWindow, const char* name) {
    for (size_t i = 0; i < kMainWindowLayout.rowCount; ++i) {
        if (std::string(kMainWindowLayout.rows[i].name) == name) {
            return GetDlgItem(mainWindow, kFirstControlId + static_cast<int>(i));
        }
    }
    return nullptr;
}

double FileTimeMs(const FILETIME& t) {
    ULARGE_INTEGER u;
    u.LowPart = t.dwLowDateTime;
    u.HighPart = t.dwHighDateTime;
    return static_cast<double>(u.QuadPart) / 10000.0;
}

// Kernel + user time of a process so far, in milliseconds.
double CpuMsOf(HANDLE process) {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
    return FileTimeMs(kernel) + FileTimeMs(user);
}

// The head of one entry of the system's process list (NtQuerySystemInformation, class
// SystemProcessInformation), declared here because SDK headers disagree on its fields.
struct ProcessListEntry {
    ULONG nextEntryOffset;
    ULONG numberOfThreads;
    LARGE_INTEGER workingSetPrivateSize;
    ULONG hardFaultCount;
    ULONG numberOfThreadsHighWatermark;
    ULONGLONG cycleTime;
    LARGE_INTEGER createTime;
    LARGE_INTEGER userTime;
    LARGE_INTEGER kernelTime;
    struct {
        USHORT length;
        USHORT maximumLength;
        PWSTR buffer;
    } imageName;
    LONG basePriority;
    HANDLE uniqueProcessId;
};

// Kernel + user time of a process from the system's process list, in milliseconds; -1 when
// the list cannot be read or does not hold the process. Unlike GetProcessTimes under Wine 8
// (which answers for another process with the caller's own times), this is right there too.
double ListedCpuMsOf(DWORD pid) {
    using QueryFn = LONG(WINAPI*)(ULONG, void*, ULONG, ULONG*);
    constexpr ULONG kSystemProcessInformation = 5;
    constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004);
    static const auto query = reinterpret_cast<QueryFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
    if (!query) return -1;
    std::vector<ULONGLONG> buffer(1 << 15);  // 8-byte aligned
    for (int attempt = 0; attempt < 4; ++attempt) {
        ULONG needed = 0;
        const ULONG size = static_cast<ULONG>(buffer.size() * sizeof(ULONGLONG));
        const LONG status = query(kSystemProcessInformation, buffer.data(), size, &needed);
        if (status == kInfoLengthMismatch) {
            buffer.resize(needed / sizeof(ULONGLONG) * 2 + 1024);
            continue;
        }
        if (status < 0) return -1;
        const char* at = reinterpret_cast<const char*>(buffer.data());
        for (;;) {
            const auto* entry = reinterpret_cast<const ProcessListEntry*>(at);
            if (static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(entry->uniqueProcessId)) == pid) {
                return static_cast<double>(entry->userTime.QuadPart + entry->kernelTime.QuadPart) / 10000.0;
            }
            if (entry->nextEntryOffset == 0) return -1;
            at += entry->nextEntryOffset;
        }
    }
    return -1;
}

// Busy and total time of all processors so far, in milliseconds; false when unknown.
bool SystemTimesMs(double& busy, double& total) {
    FILETIME idle, kernel, user;
    if (!GetSystemTimes(&idle, &kernel, &user)) return false;
    total = FileTimeMs(kernel) + FileTimeMs(user);  // kernel time includes idle time
    busy = total - FileTimeMs(idle);
    return total > 0;
}

// Alt+F1 in the order a person presses it, again when no reading follows: under Wine the
// first injected Alt now and then reaches the key state too late.
bool StartCaptureInProgram(HWND main) {
    HWND titleBox = ControlOf(main, "标题编辑框");
    for (int attempt = 0; attempt < 3; ++attempt) {
        keybd_event(VK_MENU, 0, 0, 0);
        PumpFor(100);
        keybd_event(VK_F1, 0, 0, 0);
        keybd_event(VK_F1, 0, KEYEVENTF_KEYUP, 0);
        PumpFor(30);
        keybd_event(VK_MENU, 0, KEYEVENTF_KEYUP, 0);
        if (PumpUntil([&] { return TextOf(titleBox) == kOtherTitle; }, 1500)) return true;
    }
    return false;
}

// Closes the program's main window and waits for the process to end (bounded).
bool CloseProgram(const ChildProcess& program, HWND main) {
    if (main) PostMessageA(main, WM_CLOSE, 0, 0);
    return program.WaitForExit(5000);
}

// The program's main window once it is shown (bounded); nullptr when it never is.
HWND WaitForMainWindow(const ChildProcess& program) {
    HWND main = nullptr;
    if (!program.started()) return nullptr;
    PumpUntil([&] { return (main = ShownWindowOf(program.pid(), kMainWindowClass, kMainWindowCaption)) != nullptr; },
              10000);
    return main;
}

std::string Share(double cpuMs, double wallMs) { return Format("%.1f %%", 100 * cpuMs / wallMs); }

}  // namespace

void MeasureCpuShare(const std::string& programPath) {
    Progress("timing the built program's CPU share while it captures");
    Section("5. The built program's CPU share while capture runs, cursor over another process's window", "");
    if (!MoveCursorTo(CentreOf(kOtherRect))) {
        Note("the cursor cannot be placed; left out");
        return;
    }
    ChildProcess program(programPath, "");
    HWND main = WaitForMainWindow(program);
    if (!main) {
        Note("the program did not start or show its main window; left out");
        return;
    }
    PumpFor(300);

    // Capture off: what the program costs while it only waits.
    const DWORD pid = program.pid();
    Mark("idle-begin");
    const double idleWall0 = NowUs();
    const double idleCpu0 = CpuMsOf(program.handle());
    const double idleListed0 = ListedCpuMsOf(pid);
    PumpFor(2000);
    const double idleWallMs = (NowUs() - idleWall0) / 1000.0;
    const double idleCpu = CpuMsOf(program.handle()) - idleCpu0;
    const double idleListed = ListedCpuMsOf(pid) - idleListed0;
    Mark("idle-end");

    if (!StartCaptureInProgram(main)) {
        Note("Alt+F1 did not start capture in three tries; left out");
        CloseProgram(program, main);
        return;
    }
    double sysBusy0 = 0, sysTotal0 = 0, sysBusy1 = 0, sysTotal1 = 0;
    Mark("capture-begin");
    const bool haveSystem = SystemTimesMs(sysBusy0, sysTotal0);
    const double wall0 = NowUs();
    const double cpu0 = CpuMsOf(program.handle());
    const double listed0 = ListedCpuMsOf(pid);
    PumpFor(kCaptureRunMs);
    const double cpu = CpuMsOf(program.handle()) - cpu0;
    const double listed = ListedCpuMsOf(pid) - listed0;
    const double wallMs = (NowUs() - wall0) / 1000.0;
    const bool haveSystem1 = haveSystem && SystemTimesMs(sysBusy1, sysTotal1);
    Mark("capture-end");

    // Capture must still be running at the end: a cursor move shows up in the X box.
    const POINT moved{CentreOf(kOtherRect).x + 10, CentreOf(kOtherRect).y + 10};
    std::string shownX;
    const bool stillRunning =
        MoveCursorTo(moved) &&
        PumpUntil([&] { return (shownX = TextOf(ControlOf(main, "X编辑框"))) == Decimal(moved.x); }, 3000);

    TextRow("capture running (Alt+F1 taken, still running at the end)",
            stillRunning ? "yes" : "NO (X box: \"" + shownX + "\", wanted " + Decimal(moved.x) + ")");
    TextRow("wall time", Format("%.0f ms", wallMs));
    TextRow("program CPU, capturing: by the process list", Share(listed, wallMs));
    TextRow("program CPU, capturing: by GetProcessTimes", Share(cpu, wallMs));
    TextRow("program CPU, capture off: by the process list", Share(idleListed, idleWallMs));
    TextRow("program CPU, capture off: by GetProcessTimes", Share(idleCpu, idleWallMs));
    if (!WineVersion().empty()) {
        Note("Wine answers GetProcessTimes for another process with the caller's own times");
    }
    if (haveSystem1 && sysTotal1 > sysTotal0) {
        SYSTEM_INFO si{};
        GetNativeSystemInfo(&si);
        const double busy = (sysBusy1 - sysBusy0) / (sysTotal1 - sysTotal0);
        TextRow("whole machine busy meanwhile, of all " + Decimal(static_cast<int>(si.dwNumberOfProcessors)) +
                    " processors",
                Format("%.1f %%", 100 * busy));
    }
    if (!CloseProgram(program, main)) Note("the program did not end within 5 s of WM_CLOSE");
}

void MeasureStartUp(const std::string& programPath) {
    Progress("timing the built program's start-up");
    Section("6. Process start to main window shown (" + Decimal(kStartRuns) + " starts)", "");
    std::vector<double> ms;
    for (int i = 0; i < kStartRuns; ++i) {
        const double t0 = NowUs();
        ChildProcess program(programPath, "");
        HWND main = WaitForMainWindow(program);
        if (main) ms.push_back((NowUs() - t0) / 1000.0);
        CloseProgram(program, main);
        PumpFor(200);
    }
    if (ms.empty()) {
        Note("the main window was never shown; left out");
        return;
    }
    std::string each;
    for (double m : ms) each += Format(" %.0f", m);
    std::sort(ms.begin(), ms.end());
    TextRow("median", Format("%.0f ms", Percentile(ms, 0.5)));
    TextRow("fastest / slowest", Format("%.0f ms", ms.front()) + Format(" / %.0f ms", ms.back()));
    TextRow("each start, in order (ms)", each.substr(1));
}
