// The program started once in the test process, the way its entry point starts it, for
// every test of this test program.
#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "app/keyboard.h"
#include "app/main_window.h"
#include "input/message_loop.h"

namespace app_testing {
HWND g_focusAfterStart = nullptr;
std::map<HWND, std::string> g_textsAtStart;
}

namespace {

class StartedProgram : public ::testing::Environment {
public:
    void SetUp() override {
        InstallPreDispatch(PreDispatchKeyboard);
        ASSERT_NE(StartProgram(), nullptr);
        app_testing::g_focusAfterStart = GetFocus();
        for (HWND child = GetWindow(MainWindow(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            app_testing::g_textsAtStart[child] = app_testing::TextOf(child);
        }
        ASSERT_TRUE(app_testing::WaitUntilTheProgramHasTheKeyboard());
    }
};

const auto* const kStartedProgram = ::testing::AddGlobalTestEnvironment(new StartedProgram);

}  // namespace
