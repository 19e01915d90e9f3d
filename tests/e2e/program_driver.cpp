/*
 * Implements the driver declared in the header: xdotool command lines run through the shell in the
 * work folder, keyboard events injected with keybd_event, and one started copy of the program that
 * is put in a process-wide job and then found by its class and caption. The constructor fills
 * window_, thread_ and settled_ only once the main window is visible, and Control, Focus,
 * BringToFront and OpenContactWindow all rely on those fields. StartCapture reads the X box
 * through the copy's Control lookup.
 */
#include "e2e/program_driver.h"

#include "app/app_fixture.h"
#include "app/main_window.h"

#include <string>

using testing_support::PumpFor;
using testing_support::PumpUntil;

namespace e2e {
namespace {

// Bound on the constructor's wait for the main window to exist and be visible.
constexpr DWORD kStartTimeoutMs = 15000;
// Bound on StartCapture's wait, after Alt+F1, for the X box to stop being empty.
constexpr DWORD kCaptureTimeoutMs = 1500;

// Runs a Unix shell command line in the work folder of this test program.
bool RunShell(const std::string& command) { return testing_support::RunShell(command, E2E_WORK_DIR); }

// The job is made once, on first use, and held by a function-local static, so every process given
// to EndWithTheTestProgram joins the same job, which lasts until the test program ends.
HANDLE TheJob() {
    static const KernelHandle job = testing_support::KillOnCloseJob();
    return job.get();
}

}  // namespace

bool Xdo(const std::string& arguments) { return RunShell("xdotool " + arguments); }

// Both steps must succeed: the xdotool move alone returns before Windows has taken the new cursor
// position, and a click sent then could land where the cursor was.
bool XdoMoveTo(POINT point) {
    return Xdo("mousemove " + std::to_string(point.x) + " " + std::to_string(point.y)) &&
           testing_support::WaitForCursorAt(point.x, point.y);
}

bool XdoClickOn(HWND window) { return XdoMoveTo(testing_support::MiddleOf(window)) && Xdo("click 1"); }

bool WaitForXFocus(HWND window) { return testing_support::WaitForXFocus(window, E2E_WORK_DIR); }

void InjectKey(BYTE key) {
    keybd_event(key, 0, 0, 0);
    keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
    PumpFor(100);
}

void PressAltChord(Input input, BYTE key) {
    if (input == Input::Real) {
        // With real input only two keys are possible: any key other than VK_F1 goes to xdotool as
        // F2. The xdotool result is not checked, and the short pump afterwards is the same in both
        // branches.
        Xdo(std::string("keydown alt sleep 0.1 key ") + (key == VK_F1 ? "F1" : "F2") + " sleep 0.03 keyup alt");
        PumpFor(60);
        return;
    }
    testing_support::InjectAltChord(key);
    PumpFor(60);
}

RunningCopy::RunningCopy() : process_("Varnholt.exe", "") {
    if (!process_.started()) return;
    EndWithTheTestProgram(process_.process());
    // The window exists hidden before its hotkeys are registered; shown, it has them.
    HWND found = nullptr;
    // Polls until the window is both found and visible; per the header, the hidden window does not
    // have its hotkeys yet.
    PumpUntil(
        [&] {
            found = testing_support::TopLevelWindowOf(process_.pid(), kMainWindowClass, kMainWindowCaption);
            return found && IsWindowVisible(found);
        },
        kStartTimeoutMs);
    // Checked again because PumpUntil may have timed out; then window_ stays nullptr and settled_
    // false.
    if (found && IsWindowVisible(found)) {
        window_ = found;
        // The thread id is kept for Focus, which asks that thread for its GUI state.
        thread_ = GetWindowThreadProcessId(found, nullptr);
        settled_ = WaitForXFocus(window_);
    }
}

HWND RunningCopy::Control(const char* name) const { return app_testing::ControlOf(window_, name); }

HWND RunningCopy::OpenContactWindow() const {
    if (!XdoClickOn(Control("按钮1"))) return nullptr;
    HWND contact = testing_support::WaitForWindowOf(pid(), "VarnholtContact", "联系方式！", 3000);
    // The result of this foreground wait is not checked: the contact window is returned even if it
    // never came to the front.
    testing_support::PumpUntil([&] { return contact && GetForegroundWindow() == contact; }, 1000);
    testing_support::PumpFor(200);
    return contact;
}

std::string RunningCopy::Text(const char* name) const { return app_testing::TextOf(Control(name)); }

void RunningCopy::Clear(const char* name) const {
    DWORD_PTR result = 0;
    // SMTO_ABORTIFHUNG with a 1 s time-out bounds the call when the program does not answer; the
    // result is ignored.
    SendMessageTimeoutA(Control(name), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""), SMTO_ABORTIFHUNG, 1000, &result);
}

HWND RunningCopy::Focus() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    // nullptr when GetGUIThreadInfo fails, as it does with thread_ 0 when the window was never
    // found.
    return GetGUIThreadInfo(thread_, &info) ? info.hwndFocus : nullptr;
}

bool RunningCopy::BringToFront() const {
    SetForegroundWindow(window_);
    // True only when Windows reports the window in front within 1 s and the X focus has then
    // reached it too.
    return PumpUntil([&] { return GetForegroundWindow() == window_; }, 1000) && WaitForXFocus(window_);
}

void EndWithTheTestProgram(HANDLE process) { AssignProcessToJobObject(TheJob(), process); }

bool WaitForText(HWND control, const std::string& expected, DWORD timeoutMs) {
    return PumpUntil([&] { return app_testing::TextOf(control) == expected; }, timeoutMs);
}

bool StartCapture(const RunningCopy& copy, Input input) {
    PressAltChord(input, VK_F1);
    // Capture counts as started once the X box shows any text at all.
    return PumpUntil([&] { return !app_testing::TextOf(copy.Control("X编辑框")).empty(); }, kCaptureTimeoutMs);
}

}  // namespace e2e
