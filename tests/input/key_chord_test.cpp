// The synthesised chord as the system's keyboard input stream carries it, recorded by a
// low-level keyboard hook, and a chord started from inside another one's hold.
#include "input/key_chord.h"
#include "input_fixtures.h"
#include "support/test_windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using input_testing::Describe;
using input_testing::IsCtrl;
using input_testing::IsShift;
using input_testing::KeyEvent;
using input_testing::KeyRecorder;
using input_testing::LoggingWindow;
using input_testing::MakeForeground;
using input_testing::WaitForKeysUp;
using testing_support::NowMs;
using testing_support::PumpFor;
using testing_support::TestWindow;

namespace {

// A plain visible window in the foreground takes the keys; it does nothing with them.
class ChordTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(recorder_.installed());
        ASSERT_NE(target_.hwnd(), nullptr);
        ASSERT_TRUE(MakeForeground(target_.hwnd()));
        SetFocus(target_.hwnd());
        PumpFor(20);
        recorder_.Clear();
    }
    void TearDown() override { WaitForKeysUp(); }

    KeyRecorder recorder_;
    TestWindow target_{{{200, 200, 400, 360}, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, nullptr, RGB(0, 0, 128),
                        "chord target"}};
};

bool Matches(const KeyEvent& e, bool (*isKey)(DWORD), bool up) { return isKey(e.vk) && e.up == up; }
bool IsC(DWORD vk) { return vk == 'C'; }
bool IsD(DWORD vk) { return vk == 'D'; }

TEST_F(ChordTest, FourEventsInOrderWithTheHoldBetweenTheSecondAndTheThird) {
    const double before = NowMs();
    SendKeyChord('C', VK_CONTROL);
    const double after = NowMs();
    ASSERT_TRUE(recorder_.WaitForEvents(4, 2000));
    PumpFor(100);  // nothing else may follow
    const std::vector<KeyEvent> events = recorder_.Events();
    ASSERT_EQ(events.size(), 4u) << Describe(events);
    EXPECT_TRUE(Matches(events[0], IsCtrl, false)) << Describe(events);
    EXPECT_TRUE(Matches(events[1], IsC, false)) << Describe(events);
    EXPECT_TRUE(Matches(events[2], IsCtrl, true)) << Describe(events);
    EXPECT_TRUE(Matches(events[3], IsC, true)) << Describe(events);
    for (const KeyEvent& e : events) EXPECT_TRUE(e.injected) << Describe(events);
    EXPECT_GE(events[2].ms - events[1].ms, kChordHoldMs) << Describe(events);
    std::printf("chord: %s; call %.1f ms; hook of the first %.2f ms after the call began\n",
                Describe(events).c_str(), after - before, events[0].ms - before);
}

// A chord started by a message that the outer chord's hold dispatches runs to its end,
// its own hold included, before the outer chord lets its keys go.
TEST_F(ChordTest, AChordStartedInsideTheHoldCompletesFirst) {
    LoggingWindow window;
    std::vector<std::string> steps;
    double innerEnd = 0;
    window.onMessage = [&](UINT message, WPARAM) {
        if (message != WM_APP) return;
        steps.push_back("inner begins");
        SendKeyChord('D', VK_SHIFT);
        innerEnd = NowMs();
        steps.push_back("inner ends");
    };
    PostMessageA(window.hwnd(), WM_APP, 0, 0);  // taken inside the outer hold
    steps.push_back("outer begins");
    SendKeyChord('C', VK_CONTROL);
    steps.push_back("outer ends");

    EXPECT_EQ(steps, (std::vector<std::string>{"outer begins", "inner begins", "inner ends", "outer ends"}));
    ASSERT_TRUE(recorder_.WaitForEvents(8, 2000));
    PumpFor(100);
    const std::vector<KeyEvent> events = recorder_.Events();
    ASSERT_EQ(events.size(), 8u) << Describe(events);
    struct Expected {
        bool (*isKey)(DWORD);
        bool up;
    } const order[] = {{IsCtrl, false}, {IsC, false},  {IsShift, false}, {IsD, false},
                       {IsShift, true}, {IsD, true},   {IsCtrl, true},   {IsC, true}};
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_TRUE(Matches(events[i], order[i].isKey, order[i].up)) << i << ": " << Describe(events);
    }
    EXPECT_LT(innerEnd, events[6].ms) << "the outer chord released its keys before the inner one ended";
    EXPECT_GE(events[4].ms - events[3].ms, kChordHoldMs) << Describe(events);
}

}  // namespace
