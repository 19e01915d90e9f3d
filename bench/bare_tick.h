// The bare tick: the system calls the capture tick makes, in the tick's order, made in one
// pass with no code of ours around them (no strings built, no controls looked up by name),
// and the tick timed against it in alternating pairs.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "bench/clock_stats.h"
#include "bench/tick_parts.h"
#include "common/raii.h"

// What one step of the bare tick calls.
// The screen-reading steps (Walk, Cursor, Pixel, ClientRect) switch the thread's DPI context
// around their calls as the probes do: SetThreadDpiAwarenessContext to per-monitor aware and
// back, and for a window of this process GetWindowThreadProcessId and the system-aware one.
enum class BareCall : unsigned {
    Walk,         // GetCursorPos, WindowFromPoint, GetWindowRect, GetParent; for a child window
                  // GetWindow(GW_HWNDNEXT) down its siblings with GetWindowRect, PtInRect,
                  // GetParent and IsWindowVisible: the window under the cursor
    ClassName,    // GetClassNameA
    Title,        // IsWindow, SendMessageTimeoutW(WM_GETTEXTLENGTH), SendMessageTimeoutA(WM_GETTEXT)
    Cursor,       // GetCursorPos
    Process,      // GetParent up to the top, GetWindowThreadProcessId, the process snapshot
                  // (CreateToolhelp32Snapshot, Process32First/Next, CloseHandle)
    Pixel,        // GetDC(NULL), GetCursorPos, GetPixel, ReleaseDC
    ClientRect,   // GetClientRect (GetForegroundWindow first when no window is under the cursor)
    WriteText,    // SetWindowTextA into a box
    WriteLabel,   // SetWindowTextA into a label, InvalidateRect
    WriteSwatch,  // GetWindowLongPtrA (the swatch's state), CreateSolidBrush, DeleteObject of
                  // the previous brush, InvalidateRect
};

struct BareStep {
    BareCall call;
    TickBox box;  // the control a write goes to
};

// Steps picked by what they call, for timing groups of them on their own.
using BareCallSet = unsigned;
constexpr BareCallSet CallSet(BareCall call) { return 1u << static_cast<unsigned>(call); }
constexpr BareCallSet kAllBareCalls = ~0u;

class BareTick {
public:
    // Looks up the thirteen controls once and takes the texts the last tick wrote, which
    // the bare tick writes again: the same bytes, so the same work in the controls.
    BareTick();

    // The steps of the given kinds, in the tick's order, in one pass.
    void Run(BareCallSet calls = kAllBareCalls);

    // The window the last walk found under the cursor.
    HWND window() const { return window_; }

private:
    void Make(const BareStep& step);

    HWND controls_[kTickBoxCount] = {};
    TickTexts texts_;
    HWND window_ = nullptr;
    char className_[256] = {};
    std::vector<char> title_;
    GdiObject<HBRUSH> brush_;
};

// Two bodies timed in alternating pairs, the order within each pair drawn at random: what the
// order and spacing of the calls cost (a target process that went idle, a processor woken
// from sleep) falls on both. Each call starts after a repaint of the main window and the
// dispatch of what is queued, as a timer tick would.
struct PairTiming {
    Stats first, second;
    Stats firstRepaint;  // the repaint that follows the first body (not in its time)
    RatioStats ratio;    // first / second, per pair
};
PairTiming TimeAlternating(const std::function<void()>& first, const std::function<void()>& second);

// The bare tick's calls in groups, each group timed in a loop of its own.
struct BareGroups {
    std::vector<Stats> stats;  // one per group, in the order of ReportBareGroups
    double sum = 0;            // of their medians
};
BareGroups MeasureBareGroups(BareTick& bare);

// The groups, their sum, and the sum against the bare tick in one pass (its median).
void ReportBareGroups(const BareGroups& groups, const Stats& barePass);
