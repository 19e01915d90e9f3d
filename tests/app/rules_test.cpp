// The keyboard rules of a form, as plain functions.
#include "app/keyboard.h"

#include <gtest/gtest.h>

namespace {

// Only a bare Tab, Tab with Shift alone and a bare Esc act; adding Ctrl or Alt, adding Shift to
// Esc, or pressing any other key gives PassOn.
TEST(FormKeyAction, TabEscAndTheirModifiers) {
    struct Case {
        UINT key;
        bool ctrl, shift, alt;
        FormKeyAction expected;
    } const cases[] = {
        {VK_TAB, false, false, false, FormKeyAction::NextTabStop},
        {VK_TAB, false, true, false, FormKeyAction::PreviousTabStop},
        {VK_TAB, true, false, false, FormKeyAction::PassOn},
        {VK_TAB, false, true, true, FormKeyAction::PassOn},
        {VK_ESCAPE, false, false, false, FormKeyAction::CloseForm},
        {VK_ESCAPE, false, true, false, FormKeyAction::PassOn},
        {VK_ESCAPE, true, false, false, FormKeyAction::PassOn},
        {VK_RETURN, false, false, false, FormKeyAction::PassOn},
        {VK_F1, false, false, true, FormKeyAction::PassOn},
        {'A', false, false, true, FormKeyAction::PassOn},
    };
    // The failure message prints the key as a number with the three modifier flags, so the failing
    // row can be told apart.
    for (const Case& c : cases) {
        EXPECT_EQ(FormKeyActionOf(c.key, ModifierState{c.ctrl, c.shift, c.alt}), c.expected)
            << c.key << " ctrl " << c.ctrl << " shift " << c.shift << " alt " << c.alt;
    }
}

TEST(NextTabIndex, WrapsBothWaysAndSkipsUnusableStops) {
    // These lambdas capture nothing, so each converts to the plain function pointer that
    // Case::usable holds.
    auto all = [](int) { return true; };
    auto notOneOrFour = [](int i) { return i != 1 && i != 4; };
    auto none = [](int) { return false; };
    struct Case {
        int count, current;
        bool forward;
        bool (*usable)(int);
        int expected;
    } const cases[] = {
        {5, 0, true, all, 1},           {5, 4, true, all, 0},
        {5, 0, false, all, 4},          {5, 3, false, all, 2},
        {5, 0, true, notOneOrFour, 2},  {5, 3, true, notOneOrFour, 0},
        {5, 0, false, notOneOrFour, 3}, {5, -1, true, all, 0},
        {5, -1, false, all, 4},         {5, 2, true, none, -1},
        {0, -1, true, all, -1},
    };
    // Worked rows: from 3 forward with stops 1 and 4 unusable, 4 is skipped and the search wraps
    // to 0. A current of -1 starts from either end. No usable stop, or a count of zero, gives -1.
    for (const Case& c : cases) {
        EXPECT_EQ(NextTabIndex(c.count, c.current, c.forward, c.usable), c.expected)
            << c.count << " " << c.current << " " << c.forward;
    }
}

}  // namespace
