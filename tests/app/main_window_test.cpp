// The main window as the program shows it: layout, styles, focus and keyboard.
#include "app/app_fixture.h"
#include "app/main_window.h"
#include "support/test_windows.h"

#include <gtest/gtest.h>

#include <string>

using namespace app_testing;

namespace {

// One row of the expected layout: the control's name as MainWindowControl takes it, its window
// class, its x, y, width and height as ClientPlaceOf reports them, and the text it held right
// after start-up.
struct ExpectedControl {
    const char* name;
    const char* windowClass;
    int x, y, width, height;
    const char* text;
};

// Written out from the window's design, independently of the program's own table.
const ExpectedControl kExpectedControls[] = {
    {"高标签", "VarnholtLabel", 128, 51, 72, 24, ""},
    {"宽标签", "VarnholtLabel", 51, 51, 72, 24, ""},
    {"颜色值按钮", "Button", 176, 266, 32, 24, "复制"},
    {"颜色值编辑框", "Edit", 88, 265, 88, 24, ""},
    {"标签14", "VarnholtLabel", 46, 265, 40, 24, "颜色值"},
    {"标签13", "VarnholtLabel", 103, 214, 42, 24, "颜色"},
    {"标签12", "VarnholtLabel", 182, 238, 5, 24, "B"},
    {"标签11", "VarnholtLabel", 98, 239, 5, 24, "G"},
    {"标签1", "VarnholtLabel", 8, 238, 5, 24, "R"},
    {"B编辑框", "Edit", 194, 238, 56, 24, ""},
    {"G编辑框", "Edit", 110, 239, 56, 24, ""},
    {"R编辑框", "Edit", 20, 239, 56, 24, ""},
    {"图片框1", "VarnholtSwatch", 146, 217, 40, 16, ""},
    {"进程名按钮", "Button", 200, 185, 32, 24, "复制"},
    {"标题按钮", "Button", 200, 150, 32, 24, "复制"},
    {"类名按钮", "Button", 200, 115, 32, 24, "复制"},
    {"句柄按钮", "Button", 200, 80, 32, 24, "复制"},
    {"按钮1", "Button", 0, 0, 16, 72, "联系作者"},
    {"标签10", "VarnholtLabel", -1, 184, 57, 24, "进程名"},
    {"进程编辑框", "Edit", 56, 185, 143, 24, ""},
    {"标签9", "VarnholtLabel", 16, 1, 192, 43, "Alt+F1 开始获取鼠标所在窗口数据    \r\nAlt+ F2 停止"},
    {"标签8", "VarnholtLabel", -1, 352, 144, 24, "按键查看键代码："},
    {"Y编辑框", "Edit", 151, 321, 63, 24, ""},
    {"标签7", "VarnholtLabel", 139, 321, 5, 24, "Y"},
    {"标签6", "VarnholtLabel", 26, 321, 7, 24, "X"},
    {"时钟1", "VarnholtTimer", 220, -1, 24, 25, ""},
    {"标签5", "VarnholtLabel", 83, 295, 80, 25, "鼠标位置"},
    {"标签4", "VarnholtLabel", 0, 149, 40, 24, "标题"},
    {"标签3", "VarnholtLabel", 1, 112, 39, 29, "类名"},
    {"标签2", "VarnholtLabel", 0, 76, 40, 28, "句柄"},
    {"X编辑框", "Edit", 40, 321, 63, 24, ""},
    {"标题编辑框", "Edit", 57, 150, 143, 24, ""},
    {"类名编辑框", "Edit", 57, 115, 143, 24, ""},
    {"句柄编辑框", "Edit", 57, 80, 143, 24, ""},
    {"编辑框1", "Edit", 143, 352, 56, 24, ""},
};

// The 17 tab stops in the order Tab visits them from 编辑框1, where the focus starts; this order
// differs from the row order of kExpectedControls, in which 编辑框1 comes last.
const char* const kExpectedTabOrder[] = {
    "编辑框1", "句柄编辑框", "类名编辑框", "标题编辑框", "X编辑框", "Y编辑框",
    "进程编辑框", "按钮1", "句柄按钮", "类名按钮", "标题按钮", "进程名按钮",
    "R编辑框", "G编辑框", "B编辑框", "颜色值编辑框", "颜色值按钮",
};

// The buffer starts zeroed, so a failed GetClassNameA gives an empty string.
std::string ClassOf(HWND window) {
    char name[256] = {};
    GetClassNameA(window, name, sizeof(name));
    return name;
}

// Puts the main window in front with the focus on the named control.
void FocusControl(const char* name) {
    // The window is brought to the front before the focus is set, and the pump lets the program
    // handle the activation and focus messages before the caller presses keys.
    SetForegroundWindow(MainWindow());
    SetFocus(MainWindowControl(name));
    PumpProgram(30);
}

TEST(MainWindowLayout, WindowIsCentredFixedAndNamed) {
    HWND main = MainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(FindWindowA("Quillmar", "Varnholt "), main);
    RECT r;
    GetWindowRect(main, &r);
    // With the width and height below, the frame spans 831,338 to 1089,741, the same box the
    // end-to-end tests keep their desktop points away from.
    EXPECT_EQ(r.left, 831);
    EXPECT_EQ(r.top, 338);
    EXPECT_EQ(r.right - r.left, 258);
    EXPECT_EQ(r.bottom - r.top, 403);
    const LONG_PTR style = GetWindowLongPtrA(main, GWL_STYLE);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_TRUE(style & WS_CLIPCHILDREN);
    // With no thick frame and no maximize box, the person cannot change the window's size.
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_EQ(GetWindowLongPtrA(main, GWL_EXSTYLE) & ~static_cast<LONG_PTR>(WS_EX_WINDOWEDGE), 0);
    EXPECT_TRUE(IsWindowVisible(main));
    EXPECT_EQ(GetWindow(main, GW_OWNER), nullptr);
    EXPECT_NE(SendMessageA(main, WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_NE(SendMessageA(main, WM_GETICON, ICON_SMALL, 0), 0);
}

TEST(MainWindowLayout, EveryControlHasItsClassPlaceSizeAndText) {
    HWND previous = nullptr;
    for (const ExpectedControl& c : kExpectedControls) {
        SCOPED_TRACE(c.name);
        HWND control = MainWindowControl(c.name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(GetParent(control), MainWindow());
        EXPECT_EQ(ClassOf(control), c.windowClass);
        const RECT r = ClientPlaceOf(control);
        EXPECT_EQ(r.left, c.x);
        EXPECT_EQ(r.top, c.y);
        EXPECT_EQ(r.right - r.left, c.width);
        EXPECT_EQ(r.bottom - r.top, c.height);
        // These texts were recorded by the StartedProgram environment before any test ran, so
        // tests that later write into a box do not disturb this check.
        EXPECT_EQ(g_textsAtStart[control], c.text);
        // Creation order is stacking order: each row lies below the one before it.
        if (previous) {
            // Together with the check after the loop that 高标签 is the first child, this fixes the
            // table order as the top of the stacking order, with no other window between two rows.
            EXPECT_EQ(GetWindow(previous, GW_HWNDNEXT), control);
        }
        previous = control;
        const bool isTimer = std::string(c.windowClass) == "VarnholtTimer";
        // Only the VarnholtTimer control is hidden; every other control must be visible.
        EXPECT_EQ(IsWindowVisible(control) != FALSE, !isTimer);
    }
    EXPECT_EQ(GetWindow(MainWindow(), GW_CHILD), MainWindowControl("高标签"));
}

TEST(MainWindowLayout, ExactlyTheSeventeenTabStopsHaveTheTabStopStyle) {
    int tabStops = 0;
    for (HWND child = GetWindow(MainWindow(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetWindowLongPtrA(child, GWL_STYLE) & WS_TABSTOP) ++tabStops;
    }
    // kExpectedTabOrder has 17 distinct names and the loop below checks each of them, so this
    // count makes that list the whole set of tab stops.
    EXPECT_EQ(tabStops, 17);
    for (const char* name : kExpectedTabOrder) {
        EXPECT_TRUE(GetWindowLongPtrA(MainWindowControl(name), GWL_STYLE) & WS_TABSTOP) << name;
    }
}

TEST(MainWindowLayout, EditBoxesAndButtonsHaveTheirStyles) {
    for (const ExpectedControl& c : kExpectedControls) {
        HWND control = MainWindowControl(c.name);
        const LONG_PTR style = GetWindowLongPtrA(control, GWL_STYLE);
        if (std::string(c.windowClass) == "Edit") {
            EXPECT_TRUE(style & ES_AUTOHSCROLL) << c.name;
            EXPECT_FALSE(style & (ES_READONLY | ES_PASSWORD | ES_MULTILINE | ES_NOHIDESEL)) << c.name;
            EXPECT_TRUE(GetWindowLongPtrA(control, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) << c.name;
            // A limit of one character; the typing test below shows that it binds keys but not
            // text the program sets.
            EXPECT_EQ(SendMessageA(control, EM_GETLIMITTEXT, 0, 0), 1) << c.name;
        }
        if (std::string(c.windowClass) == "Button") {
            // BS_PUSHBUTTON is zero, so the type has to be masked out with BS_TYPEMASK; a plain
            // bit test could not tell it from the other button types.
            EXPECT_EQ(style & BS_TYPEMASK, BS_PUSHBUTTON) << c.name;
            EXPECT_TRUE(style & BS_MULTILINE) << c.name;
        }
    }
    EXPECT_TRUE(GetWindowLongPtrA(MainWindowControl("图片框1"), GWL_STYLE) & WS_BORDER);
}

TEST(MainWindowKeyboard, FocusStartsInTheKeyCodeBox) {
    // g_focusAfterStart is read right after StartProgram returns, before any test has moved the
    // focus.
    EXPECT_EQ(g_focusAfterStart, MainWindowControl("编辑框1"));
}

TEST(MainWindowKeyboard, TabAndShiftTabWalkTheWholeOrderAndWrap) {
    const size_t n = std::size(kExpectedTabOrder);
    FocusControl("编辑框1");
    // With n = 17, Tab step i expects index i % n, so step 17 wraps back to 编辑框1 at index 0.
    for (size_t i = 1; i <= n; ++i) {
        PressKey(VK_TAB);
        EXPECT_EQ(GetFocus(), MainWindowControl(kExpectedTabOrder[i % n])) << "Tab step " << i;
    }
    // The forward loop ends on index 0, so Shift+Tab step 1 expects (17 - 1) % 17 = 16, which is
    // 颜色值按钮, and step 17 comes back to index 0.
    for (size_t i = 1; i <= n; ++i) {
        PressKey(VK_TAB, true);
        EXPECT_EQ(GetFocus(), MainWindowControl(kExpectedTabOrder[(n - i) % n])) << "Shift+Tab step " << i;
    }
}

TEST(MainWindowKeyboard, TabSkipsADisabledStop) {
    FocusControl("编辑框1");
    // 句柄编辑框 is the stop right after 编辑框1, so with it disabled Tab must land on 类名编辑框.
    EnableWindow(MainWindowControl("句柄编辑框"), FALSE);
    PressKey(VK_TAB);
    EXPECT_EQ(GetFocus(), MainWindowControl("类名编辑框"));
    // This runs even when the expectation above fails, because EXPECT does not end the test, so
    // later tests still see all 17 stops.
    EnableWindow(MainWindowControl("句柄编辑框"), TRUE);
}

TEST(MainWindowKeyboard, FocusComesBackAfterSwitchingToAnotherWindow) {
    FocusControl("标题编辑框");
    // The other window lives until the end of the test; each switch is waited for up to its bound,
    // so the focus is checked only once the main window is in front again.
    testing_support::TestWindow other({{100, 100, 300, 300}, WS_OVERLAPPEDWINDOW | WS_VISIBLE});
    SetForegroundWindow(other.hwnd());
    ASSERT_TRUE(PumpProgramUntil([&] { return GetForegroundWindow() == other.hwnd(); }, 2000));
    SetForegroundWindow(MainWindow());
    ASSERT_TRUE(PumpProgramUntil([&] { return GetForegroundWindow() == MainWindow(); }, 2000));
    EXPECT_EQ(GetFocus(), MainWindowControl("标题编辑框"));
}

TEST(MainWindowKeyboard, AnEditBoxTakesOneTypedCharacterButAnyProgramText) {
    HWND box = MainWindowControl("颜色值编辑框");
    SetWindowTextA(box, "");
    FocusControl("颜色值编辑框");
    PressKey('A');
    PressKey('B');
    // The one-character limit keeps only the first key, and 'A' pressed without Shift gives a
    // lowercase a.
    EXPECT_EQ(TextOf(box), "a");
    const std::string longText(40, '7');
    // Text set by the program is kept whole, here 40 characters, even though typing stops at one.
    SetWindowTextA(box, longText.c_str());
    EXPECT_EQ(TextOf(box), longText);
    SetWindowTextA(box, "");
}

TEST(MainWindowKeyboard, ShiftEscDoesNotCloseTheWindow) {
    FocusControl("编辑框1");
    // Esc with Shift is passed on rather than closing the form, as the FormKeyActionOf rule in the
    // rules test requires.
    PressKey(VK_ESCAPE, true);
    EXPECT_TRUE(IsWindow(MainWindow()));
}

}  // namespace
