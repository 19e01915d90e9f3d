// The windows and processes the benchmark works with: the target windows (in this process
// and in a process of its own), the cursor, other processes and their windows, the process
// list, and what Wine shows of itself.
#pragma once

#include <windows.h>
#include <tlhelp32.h>

#include <string>

#include "common/raii.h"

// The longest a benchmark run may take; its watchdog ends it then, and a target process
// left behind ends itself.
constexpr DWORD kLongestRunS = 900;

extern const char kTargetClass[];
constexpr COLORREF kTargetColor = RGB(10, 200, 30);

POINT CentreOf(const RECT& r);

// The target windows' class: a plain window filled with kTargetColor.
void RegisterTargetClass();

// A shown, topmost target window.
HWND CreateTargetWindow(const RECT& r, const char* title);

// The target window in a process of its own (capture_bench --target X Y W H TITLE); ends
// when told (WM_APP to the window) or after the benchmark's longest run.
int RunTarget(char** argv);

// Puts the cursor at a point and waits until the system reports it there steadily; false
// when it never does.
bool MoveCursorTo(POINT target);

std::string PathOfThisProgram();
std::string FolderOfThisProgram();

// A second process, terminated with the object when it is still running.
class ChildProcess {
public:
    ChildProcess(const std::string& exe, const std::string& arguments);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return process_.valid(); }
    DWORD pid() const { return pid_; }
    HANDLE handle() const { return process_.get(); }
    // Waits, pumping, for the process to end; true when it ended in time.
    bool WaitForExit(DWORD timeoutMs) const;

private:
    KernelHandle process_;
    DWORD pid_ = 0;
};

// A visible top-level window of that class and title belonging to the process; nullptr
// when there is none (yet).
HWND ShownWindowOf(DWORD pid, const char* className, const char* title);

// A window's text by a bounded WM_GETTEXT (also for another process's window).
std::string TextOf(HWND window);

// The window handle as the program writes it: its 32-bit signed value in decimal.
std::string HandleText(HWND window);

// The process list walked the way the program's lookup walks it, with the given snapshot
// flags; the number of processes.
int WalkSnapshot(DWORD flags);

// Wine's version ("" when not under Wine).
std::string WineVersion();
