// Capture benchmark. Times the program's own capture tick against the same system calls made
// bare, each part of the tick on its own, and the built program as a process of its own (CPU
// share while capturing, time to a shown main window). Reports figures and asserts nothing.
//
//   capture_bench [--marks] [--rows] [PROGRAM]
//       PROGRAM: the built Varnholt.exe; by default program\Varnholt.exe beside this file.
//       --marks prints a line "#mark NAME" where the program's idle and capture windows begin
//       and end, so that a script can sample the processes around them at the same moments.
//       --rows prints the report as rows for scripts/bench to join (see report.h).
//   capture_bench --target X Y W H T   shows a target window titled T in a process of its
//       own (the benchmark starts itself this way)
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/capture.h"
#include "app/keyboard.h"
#include "app/main_window.h"
#include "bench/bare_tick.h"
#include "bench/clock_stats.h"
#include "bench/program_process.h"
#include "bench/report.h"
#include "bench/thread_sends.h"
#include "bench/tick_parts.h"
#include "bench/windows_processes.h"
#include "input/message_loop.h"
#include "inspect/real_pixels.h"

namespace {

constexpr char kOwnTitle[] = "Bench target";
constexpr RECT kOwnRect{100, 100, 400, 300};  // clear of the centred main window and of kOtherRect

// Everything timed with the cursor over one target window.
struct TargetFigures {
    const char* where = "";
    bool valid = false;
    std::vector<std::string> notes;
    PairTiming pairs;  // the tick first, the bare tick second
    PairTiming dpi;    // the tick with the probes' DPI switch first, without it second
    TickParts parts;
    BareGroups bare;
};

TargetFigures MeasureOver(const char* where, HWND target, const RECT& rect, const char* title) {
    TargetFigures f;
    f.where = where;
    Progress((std::string("timing the tick, the bare tick and their parts over \"") + title + "\"").c_str());
    if (!target) {
        f.notes.push_back("the target window did not show; left out");
        return f;
    }
    if (!MoveCursorTo(CentreOf(rect))) {
        f.notes.push_back("the cursor cannot be placed over the target; left out");
        return f;
    }
    PumpFor(50);
    const std::string misread = TickMisreadOf(target, title);
    if (!misread.empty()) {
        f.notes.push_back("the tick " + misread + "; left out");
        return f;
    }
    BareTick bare;
    bare.Run();
    if (bare.window() != target) f.notes.push_back("the bare tick's walk does not find the target");

    f.pairs = TimeAlternating([] { CaptureTick(); }, [&bare] { bare.Run(); });
    f.dpi = TimeAlternating([] { CaptureTick(); },
                            [] {
                                SetRealPixelReads(false);
                                CaptureTick();
                                SetRealPixelReads(true);
                            });
    f.parts = MeasureTickParts();
    f.bare = MeasureBareGroups(bare);

    POINT p{};
    GetCursorPos(&p);
    const POINT centre = CentreOf(rect);
    if (p.x != centre.x || p.y != centre.y) {
        f.notes.push_back("the cursor was at " + Decimal(p.x) + "," + Decimal(p.y) + " after this target was timed");
    }
    f.valid = true;
    return f;
}

void ReportTicks(const TargetFigures& f) {
    Sub(f.where);
    for (const std::string& note : f.notes) Note(note);
    if (!f.valid) return;
    StatRow("CaptureTick", f.pairs.first);
    StatRow("bare tick: the same system calls in one pass", f.pairs.second);
    RatioRow("tick / bare tick, per pair: median [p10-p90]", f.pairs.ratio);
    StatRow("CaptureTick without the probes' DPI switch", f.dpi.second);
    RatioRow("tick with / without the DPI switch, per pair", f.dpi.ratio);
    StatRow("repaint after a tick (message loop, not in the tick)", f.pairs.firstRepaint);
}

void ReportTargets(const std::vector<const TargetFigures*>& targets) {
    Section("1. The tick and the bare tick in alternating pairs (" + Decimal(kSamples) +
            " pairs, random order within a pair), microseconds");
    for (const TargetFigures* f : targets) ReportTicks(*f);

    Section("2. The parts of the tick, each in a loop of its own, microseconds");
    for (const TargetFigures* f : targets) {
        if (!f->valid) continue;
        Sub(f->where);
        ReportTickParts(f->parts);
    }

    ReportSnapshots();

    Section("4. The bare tick's calls in groups, each in a loop of its own, microseconds");
    for (const TargetFigures* f : targets) {
        if (!f->valid) continue;
        Sub(f->where);
        ReportBareGroups(f->bare, f->pairs.second);
    }
}

// Ends the in-process program: hotkeys given back, windows gone, so that the built program
// started next can register Alt+F1 and Alt+F2 and its main window is the only one.
void EndInProcessProgram() {
    HWND main = MainWindow();
    if (main) {
        UnregisterHotKey(main, StartHotkeyId);
        UnregisterHotKey(main, StopHotkeyId);
        DestroyWindow(main);
    }
    if (OwnerWindow()) DestroyWindow(OwnerWindow());
    PumpFor(50);
}

DWORD WINAPI Watchdog(void*) {
    Sleep(kLongestRunS * 1000);
    std::fprintf(stderr, "capture_bench: ran longer than %lu s; ending it\n", static_cast<unsigned long>(kLongestRunS));
    std::fflush(stdout);
    std::fflush(stderr);
    ExitProcess(99);
}

std::string TargetArguments(const RECT& r, const char* title) {
    return "--target " + Decimal(r.left) + " " + Decimal(r.top) + " " + Decimal(r.right - r.left) + " " +
           Decimal(r.bottom - r.top) + " \"" + title + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 7 && std::strcmp(argv[1], "--target") == 0) return RunTarget(argv);

    std::string programPath = FolderOfThisProgram() + "program\\Varnholt.exe";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--marks") == 0) {
            EnableMarks();
        } else if (std::strcmp(argv[i], "--rows") == 0) {
            SetReportStyle(ReportStyle::Rows);
        } else {
            programPath = argv[i];
        }
    }
    CloseHandle(CreateThread(nullptr, 0, Watchdog, nullptr, 0, nullptr));
    setvbuf(stdout, nullptr, _IONBF, 0);

    ReportMachine();

    // The program's own code in this process, started the way its entry point starts it.
    const ThreadSends sendsBefore = MeasureThreadSends();
    Progress("starting the program's code in this process");
    InstallPreDispatch(PreDispatchKeyboard);
    if (!StartProgram()) {
        std::fprintf(stderr, "capture_bench: the main window could not be created\n");
        return 1;
    }
    PumpFor(200);

    HWND ownTarget = CreateTargetWindow(kOwnRect, kOwnTitle);
    PumpFor(100);
    const TargetFigures own = MeasureOver("cursor over a window of this thread", ownTarget, kOwnRect, kOwnTitle);
    DestroyWindow(ownTarget);

    ChildProcess targetProcess(PathOfThisProgram(), TargetArguments(kOtherRect, kOtherTitle));
    HWND otherTarget = nullptr;
    PumpUntil([&] { return (otherTarget = ShownWindowOf(targetProcess.pid(), kTargetClass, kOtherTitle)); }, 15000);
    PumpFor(100);
    const TargetFigures other =
        MeasureOver("cursor over another process's window", otherTarget, kOtherRect, kOtherTitle);

    ReportTargets({&other, &own});
    const ThreadSends sendsAfter = MeasureThreadSends();

    EndInProcessProgram();
    if (GetFileAttributesA(programPath.c_str()) == INVALID_FILE_ATTRIBUTES) {
        Section("5./6. The built program", "");
        Note("no program at " + programPath + "; left out");
    } else {
        MeasureCpuShare(programPath);
        MeasureStartUp(programPath);
    }
    if (otherTarget) PostMessageA(otherTarget, WM_APP, 0, 0);
    targetProcess.WaitForExit(3000);
    ReportThreadSends(sendsBefore, sendsAfter);
    return 0;
}
