// Capture: the hotkeys, the capture timer and the tick, on the program started in-process.
#include "app/app_fixture.h"
#include "app/capture.h"
#include "app/main_window.h"
#include "support/test_windows.h"

#include <gtest/gtest.h>

#include <string>

using namespace app_testing;
using testing_support::MoveCursorTo;
using testing_support::TestWindow;

namespace {

HWND Timer() { return MainWindowControl("时钟1"); }

std::string Box(const char* name) { return TextOf(MainWindowControl(name)); }

// Ends capture and empties the boxes a test watches, whatever an earlier test left. A tick
// already queued when the timer stops may still land, so it is let through first.
void StopCaptureAndClear() {
    OnCaptureHotkey(StopHotkeyId);
    PumpProgram(40);
    for (const char* name : {"句柄编辑框", "X编辑框", "Y编辑框"}) SetWindowTextA(MainWindowControl(name), "");
}

TEST(CaptureHotkeys, BothAreRegisteredWithTheFirstIds) {
    EXPECT_EQ(StartHotkeyId, 33001);
    EXPECT_EQ(StopHotkeyId, 33002);
    EXPECT_EQ(HighestHotkeyId(), 33002);
}

TEST(CaptureHotkeys, ModifierCodesMapToHotkeyFlags) {
    struct Case {
        int code;
        UINT flags;
    } const cases[] = {{1, MOD_CONTROL}, {2, MOD_SHIFT}, {3, MOD_CONTROL | MOD_SHIFT}, {4, MOD_ALT},
                       {5, MOD_ALT | MOD_CONTROL}, {6, MOD_ALT | MOD_SHIFT}, {7, 7}, {0, 0}, {9, 9}};
    for (const Case& c : cases) EXPECT_EQ(HotkeyFlagsOf(c.code), c.flags) << c.code;
}

TEST(CaptureHotkeys, AltF1StartsAndAltF2StopsFromTheKeyboard) {
    StopCaptureAndClear();
    // Under Wine the first injected Alt of a run now and then reaches the key state too
    // late and F1 arrives as a plain key; a person would press again, and so does the test.
    // (The end-to-end test presses Alt+F1 once, with real input, so a program that ignored
    // the first press would fail there.)
    for (int attempt = 0; attempt < 3 && TimerPeriod(Timer()) == 0; ++attempt) PressAltChord(VK_F1);
    EXPECT_EQ(TimerPeriod(Timer()), 20);
    EXPECT_TRUE(PumpProgramUntil([] { return !Box("句柄编辑框").empty(); }, 1000));
    PressAltChord(VK_F2);
    EXPECT_EQ(TimerPeriod(Timer()), 0);
}

TEST(CaptureHotkeys, AHotkeyIdOutsideTheRangeCallsNothing) {
    StopCaptureAndClear();
    for (WPARAM id : {33000, 33003, 1}) {
        PostMessageA(MainWindow(), WM_HOTKEY, id, MAKELPARAM(MOD_ALT, VK_F1));
        PumpProgram(30);
        EXPECT_EQ(TimerPeriod(Timer()), 0) << id;
    }
    PostMessageA(MainWindow(), WM_HOTKEY, 33001, MAKELPARAM(MOD_ALT, VK_F1));
    PumpProgram(30);
    EXPECT_EQ(TimerPeriod(Timer()), 20);
    StopCaptureAndClear();
}

TEST(CaptureTimer, ThePeriodRules) {
    HWND timer = Timer();
    StopCaptureAndClear();
    SetTimerPeriod(timer, -5);
    EXPECT_EQ(TimerPeriod(timer), 0);
    OnCaptureHotkey(StopHotkeyId);
    EXPECT_EQ(TimerPeriod(timer), 0);

    // A negative period stops a running timer as 0 does: no tick follows.
    OnCaptureHotkey(StartHotkeyId);
    EXPECT_TRUE(PumpProgramUntil([] { return !Box("句柄编辑框").empty(); }, 1000));
    SetTimerPeriod(timer, -5);
    EXPECT_EQ(TimerPeriod(timer), 0);
    PumpProgram(40);  // a tick already queued may still land
    SetWindowTextA(MainWindowControl("句柄编辑框"), "");
    PumpProgram(300);
    EXPECT_EQ(Box("句柄编辑框"), "") << "a tick after a negative period";
}

TEST(CaptureTimer, TheFirstTickComesOnePeriodAfterTheStart) {
    StopCaptureAndClear();
    // Times on the high-resolution clock: GetTickCount moves in 16 ms steps under Wine.
    double shownAt = 0;
    const auto readingShown = [&shownAt] {
        if (shownAt == 0 && !Box("句柄编辑框").empty()) shownAt = testing_support::NowMs();
        return shownAt != 0;
    };
    const double start = testing_support::NowMs();
    OnCaptureHotkey(StartHotkeyId);
    // Handling the messages of the first few ms brings no reading: a tick run at the start,
    // also one run through a message posted then, would show here.
    EXPECT_FALSE(PumpProgramUntil(readingShown, 8)) << "a reading " << shownAt - start << " ms after the start";
    EXPECT_TRUE(PumpProgramUntil(readingShown, 1000));
    // The first tick comes one 20 ms period after the start; a little is allowed for the
    // clocks.
    EXPECT_GE(shownAt - start, 15.0);
    StopCaptureAndClear();
}

TEST(CaptureTimer, StartingAgainWhileRunningKeepsTheRhythm) {
    StopCaptureAndClear();
    OnCaptureHotkey(StartHotkeyId);
    // Pressing start every 5 ms: a restart each time would leave no room for a 20 ms tick.
    int refreshes = 0;
    const double end = testing_support::NowMs() + 400;
    while (testing_support::NowMs() < end) {
        SetWindowTextA(MainWindowControl("X编辑框"), "");
        OnCaptureHotkey(StartHotkeyId);
        PumpProgram(5);
        if (!Box("X编辑框").empty()) ++refreshes;
    }
    EXPECT_GT(refreshes, 3);
    StopCaptureAndClear();
}

TEST(CaptureTimer, StoppingLeavesTheReadingsInPlace) {
    StopCaptureAndClear();
    ASSERT_TRUE(MoveCursorTo(700, 700));
    OnCaptureHotkey(StartHotkeyId);
    ASSERT_TRUE(PumpProgramUntil([] { return Box("X编辑框") == "700"; }, 1000));
    OnCaptureHotkey(StopHotkeyId);
    PumpProgram(40);  // a tick already queued may still land
    const std::string x = Box("X编辑框");
    ASSERT_TRUE(MoveCursorTo(720, 710));
    PumpProgram(300);
    EXPECT_EQ(Box("X编辑框"), x);
    EXPECT_EQ(Box("Y编辑框"), "700");
}

TEST(CaptureTick, WritesTheReadingsOfTheWindowUnderTheCursor) {
    StopCaptureAndClear();
    TestWindow target({{400, 500, 400 + 300, 500 + 200}, WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST, nullptr,
                       RGB(10, 200, 30), "测试窗口 ", "VarnholtTickTarget"});
    testing_support::PumpFor(50);
    ASSERT_TRUE(MoveCursorTo(450, 550));
    CaptureTick();
    PumpProgram(50);  // labels repaint

    char handle[16];
    wsprintfA(handle, "%d", static_cast<int>(reinterpret_cast<INT_PTR>(target.hwnd())));
    EXPECT_EQ(Box("句柄编辑框"), handle);
    EXPECT_EQ(Box("类名编辑框"), "VarnholtTickTarget");
    EXPECT_EQ(Box("标题编辑框"), "测试窗口 ");
    EXPECT_EQ(Box("X编辑框"), "450");
    EXPECT_EQ(Box("Y编辑框"), "550");
    EXPECT_EQ(Box("进程编辑框"), "app_tests.exe");
    EXPECT_EQ(Box("宽标签"), "宽：300");
    EXPECT_EQ(Box("高标签"), "高：200");
}

// The pixel under the cursor: each channel in decimal, the colour value as the decimal of
// 0xBBGGRR, and the swatch painted in that colour on the screen.
TEST(CaptureTick, ShowsThePixelUnderTheCursorInDecimalAndInTheSwatch) {
    const struct {
        COLORREF color;
        const char *red, *green, *blue, *value;
    } cases[] = {
        {RGB(10, 200, 30), "10", "200", "30", "2017290"},       // three different channels, in their order
        {RGB(255, 255, 255), "255", "255", "255", "16777215"},  // the largest value, 0xFFFFFF
    };
    HWND swatch = MainWindowControl("图片框1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        StopCaptureAndClear();
        TestWindow target({{400, 500, 700, 700}, WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST, nullptr, c.color});
        testing_support::PumpFor(50);
        ASSERT_TRUE(MoveCursorTo(450, 550));
        CaptureTick();
        PumpProgram(50);  // the swatch repaints
        EXPECT_EQ(Box("R编辑框"), c.red);
        EXPECT_EQ(Box("G编辑框"), c.green);
        EXPECT_EQ(Box("B编辑框"), c.blue);
        EXPECT_EQ(Box("颜色值编辑框"), c.value);
        EXPECT_EQ(SwatchColor(swatch), c.color);
        RECT r;
        GetWindowRect(swatch, &r);
        HDC screen = GetDC(nullptr);
        const COLORREF shown = GetPixel(screen, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        ReleaseDC(nullptr, screen);
        EXPECT_EQ(shown, c.color);
    }
}

}  // namespace
