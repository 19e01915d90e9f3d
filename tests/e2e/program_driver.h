// The built program driven from outside as a person drives it: started as a process of its
// own, found by its window class and caption, its controls found by their ids, and fed with
// real X11 input (xdotool on the display the tests run on) or with injected input
// (keybd_event, SetCursorPos). Every wait here is bounded.
#pragma once

#include <windows.h>

#include <string>

#include "common/raii.h"
#include "support/test_windows.h"

namespace e2e {

// ---- Real X11 input -------------------------------------------------------------------

// Runs xdotool with these arguments (its command chain: "mousemove 10 20 click 1",
// "key Escape" ...) and waits for it to end; true when it ended with status 0.
bool Xdo(const std::string& arguments);

// Moves the X pointer and waits until Windows reports the cursor there steadily.
bool XdoMoveTo(POINT point);

// Moves the X pointer onto the middle of a window, then clicks the left button there.
bool XdoClickOn(HWND window);

// Waits until the X server sends the keyboard to the X window that Wine made for this
// top-level window. Wine moves the Windows focus at once, but the X focus only when the
// window's own thread gets round to it, and on that focus change it resets its key state to
// the X server's, which lets go of keys injected in the meantime (the X server never saw
// them down). Once the X focus is there, no such reset is pending.
bool WaitForXFocus(HWND window);

// ---- Injected input -------------------------------------------------------------------

// keybd_event down and up, then a short pump so that the target can take it.
void InjectKey(BYTE key);

// ---- Alt chords, either way -----------------------------------------------------------

enum class Input { Real, Injected };

// Alt+key in the order a person presses it: Alt down, a pause, the key down and up, Alt up.
// (Alt released before the key would leave the focused window in menu mode.)
void PressAltChord(Input input, BYTE key);

// ---- The program ----------------------------------------------------------------------

// One copy of the built program, started beside the test program and ended with this
// object at the latest. It runs in a job that ends it when the test program ends, so that a
// test program stopped by its watchdog leaves nothing behind.
//
// The constructor returns once the copy has settled: its main window shown and the X server
// sending the keyboard to it. Wine maps the window and gives it the X focus a moment after
// the window is shown, and until then the copy is still taking its own start-up events.
// Input sent earlier races with them: a click's focus changes are stamped older than the
// start-up's focus change, so the X server ignores them, and the pointer events of the
// window appearing under the pointer, taken late, move Windows' cursor back to where the
// pointer was at the start.
class RunningCopy {
public:
    RunningCopy();
    RunningCopy(const RunningCopy&) = delete;
    RunningCopy& operator=(const RunningCopy&) = delete;

    // The shown main window of this process; nullptr when it did not come up in time.
    HWND window() const { return window_; }
    // True when the copy settled in time (see above).
    bool settled() const { return settled_; }

    // A control of the main window by its layout name.
    HWND Control(const char* name) const;
    std::string Text(const char* name) const;
    // Empties a box, as the program itself would by writing its text.
    void Clear(const char* name) const;

    // The window that has the keyboard focus in the program's thread.
    HWND Focus() const;

    // Clicks "联系作者" with real X11 input and waits for the contact window to come to the
    // front; the contact window, or nullptr when the click or the window did not come.
    HWND OpenContactWindow() const;

    // Makes the main window the foreground window and waits until it is, for Windows and
    // for the X server (see WaitForXFocus).
    bool BringToFront() const;

    // Waits for the process to end; its exit code, or STILL_ACTIVE after the time-out.
    DWORD WaitForExit(DWORD timeoutMs) { return process_.WaitForExit(timeoutMs); }
    DWORD pid() const { return process_.pid(); }

private:
    testing_support::ChildProcess process_;
    HWND window_ = nullptr;
    DWORD thread_ = 0;
    bool settled_ = false;
};

// Puts a helper program in the job that ends it with the test program.
void EndWithTheTestProgram(HANDLE process);

// Waits until a control's text is the expected one; true when it was within the time.
bool WaitForText(HWND control, const std::string& expected, DWORD timeoutMs);

// Presses Alt+F1 once and waits for the copy's first reading (its X box, empty until
// capture has run, shows a number).
bool StartCapture(const RunningCopy& copy, Input input);

}  // namespace e2e
