// The built program started as a process of its own and driven from outside, with
// injected input, the way a person uses it.
#include "app/app_fixture.h"
#include "support/test_windows.h"

#include <gtest/gtest.h>

#include <string>

using namespace app_testing;
using testing_support::ChildProcess;
using testing_support::InjectAltChord;
using testing_support::MiddleOf;
using testing_support::MoveCursorTo;
using testing_support::PumpFor;
using testing_support::ReadClipboardText;
using testing_support::WaitForWindow;

namespace {

class RunningProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(program_.started());
        main_ = WaitForWindow("Quillmar", "Varnholt ", 10000);
        ASSERT_NE(main_, nullptr);
        PumpFor(200);
    }

    // Brings the program to the front and presses a key there.
    void PressInProgram(BYTE key, bool shift = false) {
        SetForegroundWindow(main_);
        PumpFor(100);
        if (shift) keybd_event(VK_SHIFT, 0, 0, 0);
        keybd_event(key, 0, 0, 0);
        keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
        if (shift) keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
        PumpFor(100);
    }

    // Alt+F1 in the order a person presses it; pressed again when no reading follows.
    bool StartCapture(const char* box, const std::string& expected) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            InjectAltChord(VK_F1);
            if (testing_support::PumpUntil([&] { return TextOf(ControlOf(main_, box)) == expected; }, 1500)) {
                return true;
            }
        }
        return false;
    }

    ChildProcess program_{"Varnholt.exe", ""};
    HWND main_ = nullptr;
};

TEST_F(RunningProgram, ShowsCentredAndEscEndsItWithExitCodeZero) {
    RECT r;
    GetWindowRect(main_, &r);
    EXPECT_EQ(r.left, 831);
    EXPECT_EQ(r.top, 338);
    PressInProgram(VK_ESCAPE, true);
    EXPECT_EQ(program_.WaitForExit(300), static_cast<DWORD>(STILL_ACTIVE)) << "Shift+Esc must not close it";
    PressInProgram(VK_ESCAPE);
    EXPECT_EQ(program_.WaitForExit(5000), 0u);
}

TEST_F(RunningProgram, CapturesAWindowOfAnotherProgramAndEndsWhileCapturing) {
    ChildProcess target("probe_target.exe", "1300 100 240 160 \"Captured target\"");
    ASSERT_TRUE(target.started());
    ASSERT_NE(WaitForWindow("VarnholtProbeTarget", "Captured target", 5000), nullptr);
    ASSERT_TRUE(MoveCursorTo(1350, 150));
    ASSERT_TRUE(StartCapture("标题编辑框", "Captured target"));
    EXPECT_EQ(TextOf(ControlOf(main_, "类名编辑框")), "VarnholtProbeTarget");
    EXPECT_EQ(TextOf(ControlOf(main_, "进程编辑框")), "probe_target.exe");
    EXPECT_EQ(TextOf(ControlOf(main_, "宽标签")), "宽：240");
    ASSERT_TRUE(MoveCursorTo(1360, 170));
    EXPECT_TRUE(testing_support::PumpUntil([&] { return TextOf(ControlOf(main_, "Y编辑框")) == "170"; }, 1500));
    PressInProgram(VK_ESCAPE);
    EXPECT_EQ(program_.WaitForExit(5000), 0u);
}

// A real left click at the middle of a window. The button events carry the place too:
// under Wine a late pointer event can pull the cursor back to where it was a moment ago,
// and a click without a place would land on the control clicked before.
void ClickOn(HWND window) {
    const POINT middle = MiddleOf(window);
    MoveCursorTo(middle.x, middle.y);
    const DWORD x = static_cast<DWORD>(MulDiv(middle.x, 65536, GetSystemMetrics(SM_CXSCREEN)) + 1);
    const DWORD y = static_cast<DWORD>(MulDiv(middle.y, 65536, GetSystemMetrics(SM_CYSCREEN)) + 1);
    mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN, x, y, 0, 0);
    mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTUP, x, y, 0, 0);
}

TEST_F(RunningProgram, ACopyClickCopiesTheFrozenReadingAndTheContactWindowOpensAndCloses) {
    ChildProcess target("probe_target.exe", "1300 600 240 160 \"Reading to copy\"");
    ASSERT_TRUE(target.started());
    ASSERT_NE(WaitForWindow("VarnholtProbeTarget", "Reading to copy", 5000), nullptr);
    ASSERT_TRUE(MoveCursorTo(1350, 650));
    ASSERT_TRUE(StartCapture("标题编辑框", "Reading to copy"));
    // Alt+F2 freezes the readings: moving off the target changes nothing any more.
    InjectAltChord(VK_F2);
    PumpFor(200);
    const std::string handle = TextOf(ControlOf(main_, "句柄编辑框"));
    // The program in front, as it is when a person has just pressed its hotkeys and turns to
    // it; the synthesised Ctrl+C goes to the active window.
    SetForegroundWindow(main_);
    ASSERT_TRUE(testing_support::PumpUntil([&] { return GetForegroundWindow() == main_; }, 1000));
    // Under Wine an activation resets the key state to the X server's a moment later; that
    // must not fall inside the Copy's synthesised Ctrl+C.
    PumpFor(200);
    ClickOn(ControlOf(main_, "句柄按钮"));
    EXPECT_TRUE(testing_support::PumpUntil([&] { return ReadClipboardText() == handle; }, 2000))
        << "clipboard: " << ReadClipboardText() << ", handle box: " << handle;
    EXPECT_EQ(TextOf(ControlOf(main_, "标题编辑框")), "Reading to copy") << "capture should be stopped";

    ClickOn(ControlOf(main_, "按钮1"));
    HWND contact = WaitForWindow("VarnholtContact", "联系方式！", 3000);
    ASSERT_NE(contact, nullptr);
    // It is shown first, and the main window is disabled right after.
    EXPECT_TRUE(testing_support::PumpUntil([&] { return !IsWindowEnabled(main_); }, 1000));
    keybd_event(VK_ESCAPE, 0, 0, 0);
    keybd_event(VK_ESCAPE, 0, KEYEVENTF_KEYUP, 0);
    EXPECT_TRUE(testing_support::PumpUntil([&] { return !IsWindow(contact); }, 2000));
    EXPECT_TRUE(IsWindowEnabled(main_));
    EXPECT_EQ(program_.WaitForExit(200), static_cast<DWORD>(STILL_ACTIVE)) << "Esc in the contact window ends only it";
    PressInProgram(VK_ESCAPE);
    EXPECT_EQ(program_.WaitForExit(5000), 0u);
}

TEST_F(RunningProgram, TheCloseCommandEndsItWithExitCodeZero) {
    PostMessageA(main_, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(program_.WaitForExit(5000), 0u);
}

}  // namespace
