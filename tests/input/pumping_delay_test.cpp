// The message-pumping delay: what reaches the thread during it is dispatched within it,
// nothing ends it early, a WM_QUIT stays queued, and the installed pre-dispatch function
// sees what it dispatches. Every case runs on the waitable timer and on the two ways the
// delay goes on when the timer fails: no timer at all, and a wait that fails.
#include "input/key_chord.h"
#include "input/message_loop.h"
#include "input/pumping_delay_parts.h"
#include "input_fixtures.h"
#include "support/test_windows.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <vector>

using input_testing::FlushMessages;
using input_testing::LoggingWindow;
using input_testing::Poster;
using testing_support::NowMs;

namespace {

enum class Path { kTimer, kNoTimer, kFailedWait };

struct PathCase {
    const char* name;
    Path path;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

// Not a handle of this process: a wait on it fails at once.
const HANDLE kNotAHandle = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x7FFF0FF0));

// Holds for `ms` the way the case says; returns the milliseconds it took.
double Hold(Path path, int ms) {
    const double start = NowMs();
    switch (path) {
    case Path::kTimer:
        PumpingDelay(ms);
        break;
    case Path::kNoTimer:
        WaitForTimerOrDeadline(nullptr, DeadlineAfter(ms));
        break;
    case Path::kFailedWait:
        WaitForTimerOrDeadline(kNotAHandle, DeadlineAfter(ms));
        break;
    }
    return NowMs() - start;
}

// A hold long enough that a post 20 ms into it lands inside it even on a busy machine.
constexpr int kHoldMs = 150;

class DelayTest : public ::testing::TestWithParam<PathCase> {
protected:
    void SetUp() override {
        ASSERT_EQ(WaitForSingleObject(kNotAHandle, 0), WAIT_FAILED);
        FlushMessages();
    }
    void TearDown() override {
        InstallPreDispatch(nullptr);
        FlushMessages();
    }
    Path path() const { return GetParam().path; }
};

// What happens to reach the thread during the hold, and what it must dispatch for it.
struct Arrival {
    const char* name;
    UINT message;
    void (*arrange)(HWND window);
};

const Arrival kArrivals[] = {
    {"a message posted by another thread", WM_APP, nullptr},
    {"a tick of a window timer", WM_TIMER, [](HWND w) { SetTimer(w, 1, 20, nullptr); }},
    {"a repaint", WM_PAINT, [](HWND w) { InvalidateRect(w, nullptr, FALSE); }},
};

TEST_P(DelayTest, WhatArrivesDuringTheHoldIsDispatchedWithinIt) {
    for (const Arrival& a : kArrivals) {
        LoggingWindow window(a.message == WM_PAINT);
        FlushMessages();
        window.ClearLog();
        if (a.arrange) a.arrange(window.hwnd());
        double end = 0;
        std::vector<double> posts;
        {
            Poster poster({window.hwnd(), 0, {WM_APP}, 20, a.message == WM_APP ? 1 : 0});
            const double took = Hold(path(), kHoldMs);
            end = NowMs();
            EXPECT_GE(took, kHoldMs) << a.name;
            posts = poster.PostTimes();
        }
        KillTimer(window.hwnd(), 1);
        ASSERT_FALSE(window.log().empty()) << a.name;
        EXPECT_EQ(window.log().front().message, a.message) << a.name;
        EXPECT_LT(window.log().front().ms, end) << a.name;
        if (a.message == WM_APP) {
            ASSERT_EQ(posts.size(), 1u);
            EXPECT_GT(window.log().front().ms, posts.front() - 1) << a.name;
        }
    }
}

TEST_P(DelayTest, ASteadyStreamOfMessagesDoesNotEndItEarly) {
    LoggingWindow window;
    double took = 0;
    size_t duringHold = 0;
    {
        Poster stream({window.hwnd(), 0, {WM_APP}, 0, 150, 2});  // about 300 ms of posts
        took = Hold(path(), kHoldMs);
        duringHold = window.log().size();
    }
    EXPECT_GE(took, kHoldMs);
    EXPECT_GE(duringHold, 5u) << "the stream was not dispatched during the hold";
}

TEST_P(DelayTest, EndsAtItsDeadlineWithNothingToDispatch) {
    const double took = Hold(path(), kHoldMs);
    EXPECT_GE(took, kHoldMs);
    EXPECT_LT(took, kHoldMs + 2000) << "it waited for a message instead of its deadline";
}

// How a WM_QUIT reaches the thread during the hold.
struct QuitCase {
    const char* name;
    bool fromHandler;  // PostQuitMessage in a handler the hold dispatches, else another thread
    WPARAM exitCode;
};

TEST_P(DelayTest, AQuitPostedDuringItStaysQueuedWithItsCode) {
    const QuitCase cases[] = {
        {"PostQuitMessage in a dispatched handler", true, 42},
        {"WM_QUIT posted to the thread by another thread", false, 43},
    };
    for (const QuitCase& c : cases) {
        LoggingWindow window;
        window.onMessage = [&](UINT message, WPARAM) {
            if (message == WM_APP) PostQuitMessage(static_cast<int>(c.exitCode));
        };
        double took = 0;
        {
            Poster poster({c.fromHandler ? window.hwnd() : nullptr, c.fromHandler ? 0 : GetCurrentThreadId(),
                           {c.fromHandler ? UINT{WM_APP} : UINT{WM_QUIT}}, 20, 1, 1, c.exitCode});
            took = Hold(path(), kHoldMs);
        }
        EXPECT_GE(took, kHoldMs) << c.name;
        MSG msg{};
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << c.name;
        EXPECT_EQ(msg.wParam, c.exitCode) << c.name;
        FlushMessages();
    }
}

std::vector<UINT> g_seen;
HWND g_watched = nullptr;

// Records what goes past for the watched window and consumes WM_APP + 1.
bool RecordAndConsumeOne(MSG& msg) {
    if (msg.hwnd != g_watched) return false;
    g_seen.push_back(msg.message);
    return msg.message == WM_APP + 1;
}

TEST_P(DelayTest, ThePreDispatchFunctionSeesWhatItDispatchesAndCanConsumeIt) {
    LoggingWindow window;
    g_watched = window.hwnd();
    g_seen.clear();
    InstallPreDispatch(RecordAndConsumeOne);
    {
        Poster poster({window.hwnd(), 0, {WM_APP, WM_APP + 1, WM_APP + 2}, 20, 3, 5});
        Hold(path(), kHoldMs);
    }
    InstallPreDispatch(nullptr);
    EXPECT_EQ(g_seen, (std::vector<UINT>{WM_APP, WM_APP + 1, WM_APP + 2}));
    EXPECT_EQ(window.Messages(), (std::vector<UINT>{WM_APP, WM_APP + 2}));
}

// Re-posts every WM_APP it is shown, so that the queue never runs dry.
bool RepostEveryMessage(MSG& msg) {
    if (msg.message == WM_APP) {
        PostMessageA(msg.hwnd, WM_APP, 0, 0);
        Sleep(1);
    }
    return false;
}

TEST_P(DelayTest, AQueueThatNeverRunsDryCannotHoldItPastItsEnd) {
    LoggingWindow window;
    InstallPreDispatch(RepostEveryMessage);
    PostMessageA(window.hwnd(), WM_APP, 0, 0);
    const double took = Hold(path(), kHoldMs);
    InstallPreDispatch(nullptr);
    EXPECT_GE(took, kHoldMs);
    EXPECT_LT(took, kHoldMs + 500) << "the hold ran on while messages kept coming";
    EXPECT_GE(window.log().size(), 10u);
}

INSTANTIATE_TEST_SUITE_P(Paths, DelayTest,
                         ::testing::Values(PathCase{"Timer", Path::kTimer}, PathCase{"NoTimer", Path::kNoTimer},
                                           PathCase{"FailedWait", Path::kFailedWait}),
                         [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

TEST(PumpingDelay, ANonPositiveLengthReturnsAtOnceAndDispatchesNothing) {
    for (const int ms : {0, -1, -50, INT_MIN}) {
        LoggingWindow window;
        FlushMessages();
        PostMessageA(window.hwnd(), WM_APP, 0, 0);
        PumpingDelay(ms);
        EXPECT_TRUE(window.log().empty()) << ms;
        MSG msg{};
        EXPECT_TRUE(PeekMessageA(&msg, window.hwnd(), WM_APP, WM_APP, PM_REMOVE)) << ms;
    }
}

int g_quitsToPost = 0;


// Posts a quit while PeekMessageA looks at the queue without taking anything, so that
// the quit arrives between the delay's look at a timer tick and its GetMessageA.
LRESULT CALLBACK PostQuitWhileLooking(int code, WPARAM removal, LPARAM lParam) {
    if (code == HC_ACTION && removal == PM_NOREMOVE && g_quitsToPost > 0) {
        --g_quitsToPost;
        PostQuitMessage(77);
    }
    return CallNextHookEx(nullptr, code, removal, lParam);
}

TEST(DispatchPendingMessages, AQuitThatArrivesBetweenTheLookAndTheTakeIsPutBack) {
    LoggingWindow window;
    FlushMessages();
    SetTimer(window.hwnd(), 1, 10, nullptr);
    Sleep(40);  // the tick is due; it ranks below a quit
    g_quitsToPost = 1;
    HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, PostQuitWhileLooking, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    DispatchPendingMessages(DeadlineAfter(1000));
    UnhookWindowsHookEx(hook);
    KillTimer(window.hwnd(), 1);
    EXPECT_EQ(g_quitsToPost, 0) << "the hook never ran";
    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 77u);
    FlushMessages();
}

}  // namespace
