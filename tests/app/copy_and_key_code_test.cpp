// The key-code box and the Copy buttons of the main window, on the program started in-process.
#include "app/app_fixture.h"
#include "app/capture.h"
#include "app/form.h"
#include "app/main_window.h"
#include "support/test_windows.h"

#include <gtest/gtest.h>

#include <string>

using namespace app_testing;
using testing_support::PutClipboardText;
using testing_support::ReadClipboardText;

namespace {

HWND Control(const char* name) { return MainWindowControl(name); }
HWND KeyCodeBox() { return Control("编辑框1"); }

void StopCapture() {
    OnCaptureHotkey(StopHotkeyId);
    PumpProgram(30);
}

// The key-code box with the focus and the main window in front.
void FocusKeyCodeBox() {
    SetForegroundWindow(MainWindow());
    SetFocus(KeyCodeBox());
    PumpProgram(30);
}

bool NumLockOn() { return (GetKeyState(VK_NUMLOCK) & 1) != 0; }

// Toggles NumLock (its key down and up) unless it is in the given state; true when it then is.
bool SetNumLock(bool on) {
    if (NumLockOn() != on) PressKey(VK_NUMLOCK);
    return NumLockOn() == on;
}

struct KeyCase {
    const char* what;
    BYTE key;
    bool shift;
    bool ctrl;
    const char* shown;
    bool numLock = false;  // with NumLock on the keypad also types its character
};

TEST(KeyCodeBox, ShowsTheCodeOfEveryKeyPressedInIt) {
    StopCapture();
    const KeyCase cases[] = {
        {"A, whose letter the one-character limit refuses", 'A', false, false, "65"},
        {"Delete, which then removes the character after the caret", VK_DELETE, false, false, "6"},
        {"Backspace, which deletes nothing at the start", VK_BACK, false, false, "8"},
        {"Enter", VK_RETURN, false, false, "13"},
        {"F1", VK_F1, false, false, "112"},
        {"keypad 0", VK_NUMPAD0, false, false, "48"},
        {"keypad 5", VK_NUMPAD5, false, false, "53"},
        {"keypad 9", VK_NUMPAD9, false, false, "57"},
        {"keypad minus", VK_SUBTRACT, false, false, "189"},
        {"keypad point", VK_DECIMAL, false, false, "190"},
        {"keypad slash", VK_DIVIDE, false, false, "191"},
        {"keypad asterisk", VK_MULTIPLY, false, false, "106"},
        {"keypad plus", VK_ADD, false, false, "107"},
        {"keypad 0 with NumLock on, whose digit is refused", VK_NUMPAD0, false, false, "48", true},
        {"keypad 5 with NumLock on, whose digit is refused", VK_NUMPAD5, false, false, "53", true},
        {"keypad point with NumLock on, whose point is refused", VK_DECIMAL, false, false, "190", true},
        {"Ctrl+Tab", VK_TAB, false, true, "9"},
        {"Shift+Esc", VK_ESCAPE, true, false, "27"},
    };
    const bool numLockBefore = NumLockOn();
    for (const KeyCase& c : cases) {
        FocusKeyCodeBox();
        EXPECT_TRUE(SetNumLock(c.numLock)) << c.what;
        SetWindowTextA(KeyCodeBox(), "");
        PressKey(c.key, c.shift, c.ctrl);
        EXPECT_EQ(TextOf(KeyCodeBox()), c.shown) << c.what;
        EXPECT_EQ(GetFocus(), KeyCodeBox()) << c.what;
    }
    // With NumLock on the keypad does type its digit: another box, not limited by a code
    // written before, keeps it.
    HWND other = Control("标题编辑框");
    SetFocus(other);
    SetWindowTextA(other, "");
    EXPECT_TRUE(SetNumLock(true));
    PressKey(VK_NUMPAD5);
    EXPECT_EQ(TextOf(other), "5");
    EXPECT_TRUE(SetNumLock(numLockBefore));
}

// Shift, Ctrl and Alt pressed alone: the box shows the key's own code. Each is read while
// it is held; Alt is let go after another key so that no menu mode starts.
TEST(KeyCodeBox, AModifierAloneShowsItsOwnCode) {
    StopCapture();
    const struct {
        BYTE key;
        const char* shown;
    } cases[] = {{VK_SHIFT, "16"}, {VK_CONTROL, "17"}, {VK_MENU, "18"}};
    for (const auto& c : cases) {
        FocusKeyCodeBox();
        SetWindowTextA(KeyCodeBox(), "");
        keybd_event(c.key, 0, 0, 0);
        PumpProgramUntil([&] { return TextOf(KeyCodeBox()) == c.shown; }, 500);
        EXPECT_EQ(TextOf(KeyCodeBox()), c.shown);
        if (c.key == VK_MENU) {
            keybd_event(VK_SHIFT, 0, 0, 0);
            keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
        }
        keybd_event(c.key, 0, KEYEVENTF_KEYUP, 0);
        PumpProgram(60);
    }
}

// Tab never reaches the box. With Shift+Tab the Shift goes down first, in the box, and
// shows its code; the Tab then moves the focus and writes nothing.
TEST(KeyCodeBox, TabAndKeysElsewhereLeaveItAlone) {
    StopCapture();
    FocusKeyCodeBox();
    SetWindowTextA(KeyCodeBox(), "x");
    PressKey(VK_TAB);
    EXPECT_EQ(TextOf(KeyCodeBox()), "x") << "Tab";
    EXPECT_NE(GetFocus(), KeyCodeBox());
    FocusKeyCodeBox();
    PressKey(VK_TAB, true);
    EXPECT_EQ(TextOf(KeyCodeBox()), "16") << "Shift+Tab";
    EXPECT_NE(GetFocus(), KeyCodeBox());

    HWND other = Control("标题编辑框");
    SetFocus(other);
    SetWindowTextA(KeyCodeBox(), "x");
    SetWindowTextA(other, "");
    PressKey('B');
    PressKey(VK_F5);
    EXPECT_EQ(TextOf(KeyCodeBox()), "x") << "keys in another control";
    EXPECT_EQ(TextOf(other), "b");
}

TEST(KeyCodeBox, AltF1InTheBoxShowsTheAltKeyAndStartsCapture) {
    StopCapture();
    HWND timer = Control("时钟1");
    // Pressed again when capture did not start: under Wine an injected Alt now and then
    // arrives too late and F1 goes through as a plain key. (The end-to-end test presses
    // Alt+F1 once, with real input, so a program that ignored the first press fails there.)
    for (int attempt = 0; attempt < 3 && TimerPeriod(timer) == 0; ++attempt) {
        FocusKeyCodeBox();
        SetWindowTextA(KeyCodeBox(), "");
        PressAltChord(VK_F1);
    }
    EXPECT_EQ(TimerPeriod(timer), 20);
    EXPECT_EQ(TextOf(KeyCodeBox()), "18");
    StopCapture();
}

std::pair<DWORD, DWORD> SelectionOf(HWND box) {
    DWORD start = 0, end = 0;
    SendMessageA(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {start, end};
}

TEST(CopyButtons, EachLeavesTheWholeTextOfItsBoxOnTheClipboard) {
    StopCapture();
    const struct {
        const char* button;
        const char* box;
        const char* text;
    } cases[] = {
        {"句柄按钮", "句柄编辑框", "-123456"},
        {"类名按钮", "类名编辑框", "Some.Window-Class"},
        {"标题按钮", "标题编辑框", "标题 with 中文 and spaces"},
        {"进程名按钮", "进程编辑框", "notepad.exe"},
        {"颜色值按钮", "颜色值编辑框", "16777215"},
    };
    for (const auto& c : cases) {
        SetForegroundWindow(MainWindow());
        ASSERT_TRUE(PutClipboardText("before"));
        HWND box = Control(c.box);
        SetWindowTextA(box, c.text);
        SendMessageA(Control(c.button), BM_CLICK, 0, 0);
        PumpProgram(50);
        EXPECT_EQ(ReadClipboardText(), c.text) << c.button;
        EXPECT_EQ(GetFocus(), box) << c.button;
        // The whole text is selected. Wine's edit control counts the selection in
        // characters, where a GBK text has fewer characters than bytes.
        const auto selection = SelectionOf(box);
        const DWORD bytes = static_cast<DWORD>(std::string(c.text).size());
        const DWORD characters = static_cast<DWORD>(GetWindowTextLengthW(box));
        EXPECT_EQ(selection.first, 0u) << c.button;
        EXPECT_TRUE(selection.second == characters || selection.second == bytes)
            << c.button << ": selection ends at " << selection.second;
    }
}

TEST(CopyButtons, AnEmptyBoxTakesTheFocusAndCopiesNothing) {
    StopCapture();
    SetForegroundWindow(MainWindow());
    ASSERT_TRUE(PutClipboardText("kept"));
    HWND box = Control("标题编辑框");
    SetWindowTextA(box, "");
    SendMessageA(Control("标题按钮"), BM_CLICK, 0, 0);
    PumpProgram(50);
    EXPECT_EQ(ReadClipboardText(), "kept");
    EXPECT_EQ(GetFocus(), box);
}

// A second Copy clicked while the first one holds its keys runs whole inside that hold:
// its box ends with the focus and its text is what the clipboard keeps.
TEST(CopyButtons, ASecondCopyInsideTheHoldCompletesBeforeTheFirst) {
    StopCapture();
    SetForegroundWindow(MainWindow());
    ASSERT_TRUE(PutClipboardText("before"));
    SetWindowTextA(Control("句柄编辑框"), "111");
    HWND inner = Control("类名编辑框");
    SetWindowTextA(inner, "Inner.Class");
    PostMessageA(Control("类名按钮"), BM_CLICK, 0, 0);  // taken inside the first hold
    SendMessageA(Control("句柄按钮"), BM_CLICK, 0, 0);
    // The first Copy has returned: the second has run whole inside it.
    EXPECT_EQ(GetFocus(), inner) << "the second Copy had not run when the first one ended";
    PumpProgram(50);
    EXPECT_EQ(ReadClipboardText(), "Inner.Class");
    EXPECT_EQ(GetFocus(), inner);
}

}  // namespace
