// Windows, processes and waits for tests that drive real Win32 under Wine.
// Every wait here is bounded.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "common/raii.h"

namespace testing_support {

// A window of a plain test class that paints itself in one colour. Destroyed with the object.
class TestWindow {
public:
    struct Options {
        RECT rect{0, 0, 100, 100};  // screen coordinates, or client ones of the parent
        DWORD style = WS_POPUP | WS_VISIBLE;
        DWORD exStyle = 0;
        HWND parent = nullptr;      // parent for WS_CHILD, owner otherwise
        COLORREF color = RGB(0, 128, 0);
        const char* title = "";
        const char* className = nullptr;  // nullptr: the shared test class
    };
    explicit TestWindow(const Options& options);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND hwnd() const { return hwnd_; }

private:
    HWND hwnd_ = nullptr;
};

// Registers a window class of the given name over the test window procedure (idempotent).
// The class paints its client area in the colour the window was created with.
void RegisterTestClass(const char* name);

// Dispatches this thread's messages for the given time.
void PumpFor(DWORD ms);

// Dispatches messages until the condition holds or the time is up; true when it held.
bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs);

// Puts the cursor at a screen point and waits until the system reports it there
// steadily (Wine can report the old position for a while after SetCursorPos).
bool MoveCursorTo(int x, int y);

// Waits until the system reports the cursor at a screen point steadily, after the pointer
// was moved by other means (see MoveCursorTo).
bool WaitForCursorAt(int x, int y);

// The middle of a window's rectangle, in screen coordinates.
POINT MiddleOf(HWND window);

// Injects Alt+key with keybd_event in the order a person presses it: Alt down, a pause, the
// key down and up, a short pause, Alt up, dispatching this thread's messages in the pauses.
// (Alt released before the key would leave the focused window in menu mode.)
void InjectAltChord(BYTE key);

// The clipboard's CF_TEXT; "" when it holds no text.
std::string ReadClipboardText();

// Puts text on the clipboard as CF_TEXT; true on success. SetClipboardData needs an owner
// window: without one given, a window of its own is made for the call (the clipboard keeps
// the text after it is gone).
bool PutClipboardText(const std::string& text, HWND owner = nullptr);

// Milliseconds from a monotonic high-resolution clock.
double NowMs();

// The folder of the running test program, with a trailing backslash.
std::string ProgramFolder();

// A second process started from a program beside the test program, ended with the object.
class ChildProcess {
public:
    ChildProcess(const std::string& exeName, const std::string& arguments);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return info_.hProcess != nullptr; }
    // GetLastError of a start that failed; 0 after a start that worked.
    DWORD startError() const { return startError_; }
    DWORD pid() const { return info_.dwProcessId; }
    HANDLE process() const { return info_.hProcess; }
    // Waits for the process to end; its exit code, or STILL_ACTIVE after the time-out.
    DWORD WaitForExit(DWORD timeoutMs);

private:
    PROCESS_INFORMATION info_{};
    DWORD startError_ = 0;
};

// Finds a top-level window by class and title, waiting for it to appear.
HWND WaitForWindow(const char* className, const char* title, DWORD timeoutMs);

// A top-level window of a process by class and, unless nullptr, title; nullptr when none.
HWND TopLevelWindowOf(DWORD pid, const char* className, const char* title = nullptr);

// The same, waiting for it to appear.
HWND WaitForWindowOf(DWORD pid, const char* className, const char* title, DWORD timeoutMs);

// A job that ends its processes when its handle closes, so that a test program ended by
// its watchdog or by ctest takes the programs it started with it.
KernelHandle KillOnCloseJob();

// The Windows path of a Unix path. Wine shows the Unix root as drive Z:.
std::string WindowsPathOf(const std::string& unixPath);

// Runs a Unix shell command line and waits (bounded) for it to finish; true when it ended
// with status 0. Wine starts Unix programs without a process handle, so the command reports
// its status through a file in the given Unix folder (made when missing).
bool RunShell(const std::string& command, const std::string& unixWorkDir);

// Waits (3 s at most) until the X server sends the keyboard to the X window that Wine made
// for this top-level window; false when it does not. Wine moves the Windows focus at once,
// but the X focus only when the window's thread gets round to it, and on that focus change
// it resets its key state to the X server's, releasing keys injected with keybd_event
// before it (Wine 10 was seen to release an injected Alt this way, which then opened the
// window's menu mode). Tests that inject keys wait for this first.
bool WaitForXFocus(HWND window, const std::string& unixWorkDir);

}  // namespace testing_support
