// Start-up while another window already holds Alt+F1: that registration is refused, and
// Alt+F2 still gets the second id.
#include "app/app_fixture.h"
#include "app/capture.h"
#include "app/keyboard.h"
#include "app/main_window.h"
#include "input/message_loop.h"
#include "support/test_windows.h"

#include <gtest/gtest.h>

using namespace app_testing;

namespace {

testing_support::TestWindow* g_holder = nullptr;

// The window that holds Alt+F1 counts the presses it is sent, so that a test can tell
// "Alt+F1 went to its holder" from "the chord never arrived".
constexpr int kHolderHotkeyId = 1;
WNDPROC g_holderProc = nullptr;
int g_holderPresses = 0;

LRESULT CALLBACK CountingHolderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_HOTKEY && wParam == kHolderHotkeyId) ++g_holderPresses;
    return CallWindowProcA(g_holderProc, window, message, wParam, lParam);
}

class ProgramStartedAfterAnotherWindowTookAltF1 : public ::testing::Environment {
public:
    void SetUp() override {
        g_holder = new testing_support::TestWindow({{0, 0, 10, 10}, WS_POPUP});
        g_holderProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
            g_holder->hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingHolderProc)));
        ASSERT_NE(g_holderProc, nullptr);
        ASSERT_TRUE(RegisterHotKey(g_holder->hwnd(), kHolderHotkeyId, MOD_ALT, VK_F1));
        InstallPreDispatch(PreDispatchKeyboard);
        ASSERT_NE(StartProgram(), nullptr);
        ASSERT_TRUE(WaitUntilTheProgramHasTheKeyboard());
    }
    void TearDown() override { delete g_holder; }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ProgramStartedAfterAnotherWindowTookAltF1);

TEST(RefusedHotkey, TheRefusedRegistrationStillUsesUpItsId) {
    EXPECT_EQ(StartHotkeyId, 0);
    EXPECT_EQ(StopHotkeyId, 33002);
}

TEST(RefusedHotkey, AltF1GoesToItsHolderAndCannotStartCapture) {
    // Pressed again while the holder has not had it: under Wine an injected Alt now and then
    // arrives too late and F1 goes through as a plain key. The holder's count shows that a
    // whole chord did arrive, so the program's silence below means something.
    for (int attempt = 0; attempt < 3 && g_holderPresses == 0; ++attempt) {
        PressAltChord(VK_F1);
        PumpProgramUntil([] { return g_holderPresses > 0; }, 500);
    }
    PumpProgram(200);
    EXPECT_GE(g_holderPresses, 1) << "Alt+F1 never reached the window that holds it";
    EXPECT_EQ(TimerPeriod(MainWindowControl("时钟1")), 0);
    EXPECT_EQ(TextOf(MainWindowControl("句柄编辑框")), "");
}

}  // namespace
