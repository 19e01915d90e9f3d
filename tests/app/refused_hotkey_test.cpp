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

class ProgramStartedAfterAnotherWindowTookAltF1 : public ::testing::Environment {
public:
    void SetUp() override {
        g_holder = new testing_support::TestWindow({{0, 0, 10, 10}, WS_POPUP});
        ASSERT_TRUE(RegisterHotKey(g_holder->hwnd(), 1, MOD_ALT, VK_F1));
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

TEST(RefusedHotkey, AltF1CannotStartCapture) {
    for (int attempt = 0; attempt < 2; ++attempt) PressAltChord(VK_F1);
    PumpProgram(200);
    EXPECT_EQ(TimerPeriod(MainWindowControl("时钟1")), 0);
    EXPECT_EQ(TextOf(MainWindowControl("句柄编辑框")), "");
}

}  // namespace
