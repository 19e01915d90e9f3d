// The built program started as a process of its own and ended in each way a person ends
// it, with real X11 input (xdotool) or injected input: every way ends it with exit code 0.
#include "app/app_fixture.h"
#include "support/test_windows.h"

#include <gtest/gtest.h>

#include <string>

using namespace app_testing;
using testing_support::ChildProcess;
using testing_support::PumpFor;
using testing_support::PumpUntil;

namespace {

// A point on the bare desktop, away from the centred main window.
constexpr POINT kDesktopPoint{300, 200};

bool Xdo(const std::string& arguments) { return testing_support::RunShell("xdotool " + arguments, APP_WORK_DIR); }

// Brings the program to the front and waits until Windows and the X server both send it the
// keyboard: Wine resets its key state when the X focus arrives, letting go of keys injected
// before that.
bool BringToFront(HWND main) {
    SetForegroundWindow(main);
    return PumpUntil([&] { return GetForegroundWindow() == main; }, 1000) &&
           testing_support::WaitForXFocus(main, APP_WORK_DIR);
}

// Presses a key in the program, with Shift held around it when asked.
void PressInProgram(HWND main, BYTE key, bool shift = false) {
    BringToFront(main);
    if (shift) keybd_event(VK_SHIFT, 0, 0, 0);
    keybd_event(key, 0, 0, 0);
    keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
    if (shift) keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
    PumpFor(100);
}

// The middle of the close button in the caption, found by asking the window what lies
// under each point of the caption bar's middle row; {-1, -1} when no point is the button.
POINT CloseButtonOf(HWND window) {
    RECT frame{};
    POINT client{0, 0};
    GetWindowRect(window, &frame);
    ClientToScreen(window, &client);
    const int row = (frame.top + client.y) / 2;
    int first = -1, last = -1;
    for (int x = frame.left; x < frame.right; ++x) {
        DWORD_PTR hit = HTNOWHERE;
        SendMessageTimeoutA(window, WM_NCHITTEST, 0, MAKELPARAM(x, row), SMTO_ABORTIFHUNG, 1000, &hit);
        if (hit != HTCLOSE) continue;
        if (first < 0) first = x;
        last = x;
    }
    return first < 0 ? POINT{-1, -1} : POINT{(first + last) / 2, row};
}

void ShiftEscDoesNothingThenEsc(HWND main, ChildProcess& program) {
    PressInProgram(main, VK_ESCAPE, true);
    EXPECT_EQ(program.WaitForExit(300), static_cast<DWORD>(STILL_ACTIVE)) << "Shift+Esc must not close it";
    PressInProgram(main, VK_ESCAPE);
}

void EscWhileCapturing(HWND main, ChildProcess&) {
    ASSERT_TRUE(testing_support::MoveCursorTo(kDesktopPoint.x, kDesktopPoint.y));
    HWND x = ControlOf(main, "X编辑框");
    // Pressed again when no reading follows: under Wine an injected Alt now and then arrives
    // too late and F1 goes through as a plain key. (The end-to-end test presses Alt+F1 once,
    // with real input, so a program that ignored the first press fails there.)
    bool capturing = false;
    for (int attempt = 0; attempt < 3 && !capturing; ++attempt) {
        testing_support::InjectAltChord(VK_F1);
        capturing = PumpUntil([&] { return TextOf(x) == std::to_string(kDesktopPoint.x); }, 1500);
    }
    ASSERT_TRUE(capturing) << "Alt+F1 did not start capture";
    PressInProgram(main, VK_ESCAPE);
}

void SystemMenuClose(HWND main, ChildProcess&) { PostMessageA(main, WM_SYSCOMMAND, SC_CLOSE, 0); }

void AltF4(HWND main, ChildProcess&) {
    ASSERT_TRUE(BringToFront(main));
    ASSERT_TRUE(Xdo("keydown alt sleep 0.1 key F4 sleep 0.05 keyup alt"));
}

void CloseButtonClick(HWND main, ChildProcess&) {
    ASSERT_TRUE(BringToFront(main));
    const POINT close = CloseButtonOf(main);
    ASSERT_GE(close.x, 0) << "no point of the caption is the close button";
    const std::string at = std::to_string(close.x) + " " + std::to_string(close.y);
    ASSERT_TRUE(Xdo("mousemove " + at));
    ASSERT_TRUE(testing_support::WaitForCursorAt(close.x, close.y));
    ASSERT_TRUE(Xdo("click 1"));
}

TEST(EndingTheProgram, EveryWayEndsItWithExitCodeZero) {
    const struct {
        const char* how;
        void (*end)(HWND main, ChildProcess& program);
    } ways[] = {
        {"Esc, after a Shift+Esc that does nothing", ShiftEscDoesNothingThenEsc},
        {"Esc while capture runs", EscWhileCapturing},
        {"Close in the system menu", SystemMenuClose},
        {"Alt+F4", AltF4},
        {"a click on the close button", CloseButtonClick},
    };
    const KernelHandle job = testing_support::KillOnCloseJob();
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        ChildProcess program("Varnholt.exe", "");
        ASSERT_TRUE(program.started());
        AssignProcessToJobObject(job.get(), program.process());
        // The main window exists hidden while start-up writes its files; shown, it is ready.
        HWND main = testing_support::WaitForWindowOf(program.pid(), "Quillmar", "Varnholt ", 10000);
        ASSERT_NE(main, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(main) != FALSE; }, 10000));
        ASSERT_TRUE(BringToFront(main)) << "the X server does not send the keyboard to the main window";
        way.end(main, program);
        EXPECT_EQ(program.WaitForExit(5000), 0u);
    }
}

}  // namespace
