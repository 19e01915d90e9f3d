// The one pre-dispatch path: the installed function first, then TranslateMessage and
// DispatchMessageA unless it consumed the message.
#include "input/message_loop.h"
#include "input_fixtures.h"

#include <gtest/gtest.h>

#include <vector>

using input_testing::FlushMessages;
using input_testing::LoggingWindow;

namespace {

std::vector<UINT> g_seen;

bool RecordAndPass(MSG& msg) {
    g_seen.push_back(msg.message);
    return false;
}

bool RecordAndConsume(MSG& msg) {
    g_seen.push_back(msg.message);
    return true;
}

struct LoopCase {
    const char* name;
    PreDispatchFunction installed;
    bool seen;        // the installed function was given the message
    bool dispatched;  // the window procedure got it
    bool translated;  // TranslateMessage queued its WM_CHAR
};

TEST(DispatchLoopMessage, AppliesThePreDispatchFunctionBeforeTranslatingAndDispatching) {
    const LoopCase cases[] = {
        {"nothing installed", nullptr, false, true, true},
        {"a function that passes it on", RecordAndPass, true, true, true},
        {"a function that consumes it", RecordAndConsume, true, false, false},
    };
    for (const LoopCase& c : cases) {
        LoggingWindow window;
        FlushMessages();
        g_seen.clear();
        InstallPreDispatch(c.installed);
        MSG msg{};
        msg.hwnd = window.hwnd();
        msg.message = WM_KEYDOWN;
        msg.wParam = 'A';
        msg.lParam = 0x001E0001;  // repeat 1, the A key's scan code
        DispatchLoopMessage(msg);
        InstallPreDispatch(nullptr);

        EXPECT_EQ(!g_seen.empty(), c.seen) << c.name;
        EXPECT_EQ(window.Messages() == std::vector<UINT>{WM_KEYDOWN}, c.dispatched) << c.name;
        MSG character{};
        EXPECT_EQ(PeekMessageA(&character, window.hwnd(), WM_CHAR, WM_CHAR, PM_REMOVE) != FALSE, c.translated)
            << c.name;
        FlushMessages();
    }
}

}  // namespace
