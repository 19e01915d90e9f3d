// The contact window, opened from the main window of the program started in-process. Its
// click handler runs a modal loop, so the test clicks from this thread and looks on from a
// second one, which also closes the window the way a person would.
#include "app/app_fixture.h"
#include "app/capture.h"
#include "app/contact_window.h"
#include "app/main_window.h"
#include "support/test_windows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

using namespace app_testing;
using testing_support::NowMs;

namespace {

// Waits on the observing thread, without a message loop of its own.
bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs) {
    const double deadline = NowMs() + timeoutMs;
    while (!condition()) {
        if (NowMs() > deadline) return false;
        Sleep(10);
    }
    return true;
}

HWND FocusOfThread(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
    return info.hwndFocus;
}

// What the observing thread saw while the contact window was open and after it closed.
struct Observed {
    HWND contact = nullptr;
    RECT rect{};
    std::string caption;
    std::string label;
    HWND owner = nullptr;
    bool mainDisabled = false;
    bool contactActive = false;
    bool readingsRefreshed = false;
    bool activationHandedOn = false;
    bool closedByEsc = false;
    bool mainEnabledAfter = false;
    bool mainActiveAfter = false;
    HWND focusAfter = nullptr;
};

void Observe(Observed& seen, HWND handleBox, HWND button) {
    if (!WaitFor([] { return ContactWindow() != nullptr; }, 3000)) return;
    seen.contact = ContactWindow();
    WaitFor([&] { return GetForegroundWindow() == seen.contact; }, 1000);
    GetWindowRect(seen.contact, &seen.rect);
    seen.caption = TextOf(seen.contact);
    seen.label = TextOf(GetDlgItem(seen.contact, kFirstControlId));
    seen.owner = GetWindow(seen.contact, GW_OWNER);
    seen.mainDisabled = WaitFor([] { return !IsWindowEnabled(MainWindow()); }, 1000);
    seen.contactActive = GetForegroundWindow() == seen.contact;

    // Capture goes on: the start hotkey's message reaches the main window through the
    // contact window's loop, and the readings refresh.
    SetWindowTextA(handleBox, "");
    PostMessageA(MainWindow(), WM_HOTKEY, StartHotkeyId, MAKELPARAM(MOD_ALT, VK_F1));
    seen.readingsRefreshed = WaitFor([&] { return !TextOf(handleBox).empty(); }, 2000);
    PostMessageA(MainWindow(), WM_HOTKEY, StopHotkeyId, MAKELPARAM(MOD_ALT, VK_F2));

    // Activating the disabled main window (as its taskbar button does) hands the
    // activation on to the contact window.
    SetForegroundWindow(MainWindow());
    seen.activationHandedOn = WaitFor([&] { return GetForegroundWindow() == seen.contact; }, 1000) &&
                              (Sleep(100), GetForegroundWindow() == seen.contact);

    keybd_event(VK_ESCAPE, 0, 0, 0);
    keybd_event(VK_ESCAPE, 0, KEYEVENTF_KEYUP, 0);
    seen.closedByEsc = WaitFor([] { return ContactWindow() == nullptr; }, 2000);
    if (!seen.closedByEsc && IsWindow(seen.contact)) PostMessageA(seen.contact, WM_CLOSE, 0, 0);
    WaitFor([] { return ContactWindow() == nullptr; }, 2000);
    seen.mainEnabledAfter = IsWindowEnabled(MainWindow()) != FALSE;
    seen.mainActiveAfter = WaitFor([] { return GetForegroundWindow() == MainWindow(); }, 1000);
    WaitFor([&] { return FocusOfThread(MainWindow()) == button; }, 1000);
    seen.focusAfter = FocusOfThread(MainWindow());
}

TEST(ContactWindow, OpensModalCentredAndOwnedAndEscClosesIt) {
    OnCaptureHotkey(StopHotkeyId);
    SetForegroundWindow(MainWindow());
    PumpProgram(50);
    HWND button = MainWindowControl("按钮1");
    Observed seen;
    std::thread observer(Observe, std::ref(seen), MainWindowControl("句柄编辑框"), button);
    // Returns once the contact window has been closed.
    SendMessageA(button, BM_CLICK, 0, 0);
    observer.join();
    PumpProgram(50);

    ASSERT_NE(seen.contact, nullptr) << "the contact window did not open";
    EXPECT_EQ(seen.rect.left, 845);
    EXPECT_EQ(seen.rect.top, 499);
    EXPECT_EQ(seen.rect.right - seen.rect.left, 230);
    EXPECT_EQ(seen.rect.bottom - seen.rect.top, 81);
    EXPECT_EQ(seen.caption, "联系方式！");
    EXPECT_EQ(seen.label, "20481357\r\n\r\nvarnholt@example.com");
    EXPECT_EQ(seen.owner, OwnerWindow());
    EXPECT_TRUE(seen.mainDisabled);
    EXPECT_TRUE(seen.contactActive);
    EXPECT_TRUE(seen.readingsRefreshed) << "capture must go on while the contact window is open";
    EXPECT_TRUE(seen.activationHandedOn);
    EXPECT_TRUE(seen.closedByEsc);
    EXPECT_TRUE(seen.mainEnabledAfter);
    EXPECT_TRUE(seen.mainActiveAfter);
    EXPECT_EQ(seen.focusAfter, button);
    EXPECT_NE(MainWindow(), nullptr) << "closing the contact window must not end the program";
    EXPECT_FALSE(IsWindow(seen.contact));
}

TEST(ContactWindow, ItsStylesAndIcon) {
    // Opened and closed again from its own loop by a posted close.
    HWND contact = nullptr;
    std::thread closer([&] {
        if (WaitFor([] { return ContactWindow() != nullptr; }, 3000)) {
            contact = ContactWindow();
            const LONG_PTR style = GetWindowLongPtrA(contact, GWL_STYLE);
            const LONG_PTR exStyle = GetWindowLongPtrA(contact, GWL_EXSTYLE);
            EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN),
                      static_cast<LONG_PTR>(WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN));
            EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
            EXPECT_EQ(exStyle & WS_EX_APPWINDOW, 0);
            DWORD_PTR big = 0, small = 0;
            SendMessageTimeoutA(contact, WM_GETICON, ICON_BIG, 0, SMTO_ABORTIFHUNG, 1000, &big);
            SendMessageTimeoutA(contact, WM_GETICON, ICON_SMALL, 0, SMTO_ABORTIFHUNG, 1000, &small);
            EXPECT_NE(big, 0u);
            EXPECT_NE(small, 0u);
            PostMessageA(contact, WM_CLOSE, 0, 0);
        }
    });
    SetForegroundWindow(MainWindow());
    SendMessageA(MainWindowControl("按钮1"), BM_CLICK, 0, 0);
    closer.join();
    EXPECT_NE(contact, nullptr);
    EXPECT_TRUE(IsWindowEnabled(MainWindow()));
}

// Clicks 按钮1 and, while the contact window is open, runs whileOpen on a second thread
// with it. A window still open afterwards is closed the ordinary way, so that the click
// returns. False when no contact window appeared.
bool WithContactWindow(const std::function<void(HWND contact)>& whileOpen) {
    bool opened = false;
    std::thread observer([&] {
        if (!WaitFor([] { return ContactWindow() != nullptr; }, 3000)) return;
        opened = true;
        HWND contact = ContactWindow();
        whileOpen(contact);
        if (IsWindow(contact)) PostMessageA(contact, WM_CLOSE, 0, 0);
    });
    SetForegroundWindow(MainWindow());
    PumpProgram(50);
    SendMessageA(MainWindowControl("按钮1"), BM_CLICK, 0, 0);
    observer.join();
    PumpProgram(50);
    return opened;
}

TEST(ContactWindow, IsCentredAgainAtTheNextOpeningAfterAMove) {
    OnCaptureHotkey(StopHotkeyId);
    RECT moved{}, reopened{};
    bool closedByEsc = false;
    ASSERT_TRUE(WithContactWindow([&](HWND contact) {
        WaitFor([&] { return GetForegroundWindow() == contact; }, 1000);
        SetWindowPos(contact, nullptr, 100, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        GetWindowRect(contact, &moved);
        keybd_event(VK_ESCAPE, 0, 0, 0);
        keybd_event(VK_ESCAPE, 0, KEYEVENTF_KEYUP, 0);
        closedByEsc = WaitFor([] { return ContactWindow() == nullptr; }, 2000);
    }));
    ASSERT_TRUE(WithContactWindow([&](HWND contact) { GetWindowRect(contact, &reopened); }));

    EXPECT_EQ(moved.left, 100);
    EXPECT_EQ(moved.top, 200);
    EXPECT_TRUE(closedByEsc);
    EXPECT_EQ(reopened.left, 845);
    EXPECT_EQ(reopened.top, 499);
    EXPECT_EQ(reopened.right - reopened.left, 230);
    EXPECT_EQ(reopened.bottom - reopened.top, 81);
}

// Destroys the contact window on the GUI thread, once asked to and with the main window
// disabled, bypassing its close handling, as a DestroyWindow from elsewhere would.
std::atomic<bool> g_destroyAsked{false};
bool g_destroyedWhileMainDisabled = false;

void CALLBACK DestroyOpenContactWindow(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND contact = ContactWindow();
    if (!g_destroyAsked || !contact || IsWindowEnabled(MainWindow())) return;
    KillTimer(nullptr, timer);
    g_destroyedWhileMainDisabled = true;
    DestroyWindow(contact);
}

TEST(ContactWindow, DestroyedWithoutClosingLeavesTheMainWindowEnabled) {
    OnCaptureHotkey(StopHotkeyId);
    g_destroyAsked = false;
    g_destroyedWhileMainDisabled = false;
    // A thread timer of this thread, dispatched by the contact window's loop.
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, DestroyOpenContactWindow);
    ASSERT_NE(timer, 0u);
    const bool opened = WithContactWindow([](HWND) {
        g_destroyAsked = true;
        WaitFor([] { return ContactWindow() == nullptr; }, 3000);
    });
    KillTimer(nullptr, timer);

    ASSERT_TRUE(opened);
    EXPECT_TRUE(g_destroyedWhileMainDisabled);
    EXPECT_EQ(ContactWindow(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(MainWindow()));
    if (!IsWindowEnabled(MainWindow())) EnableWindow(MainWindow(), TRUE);  // spares the later tests
    // The program goes on: its main window is there, no quit is waiting, and it takes keys.
    ASSERT_TRUE(IsWindow(MainWindow()));
    MSG quit;
    EXPECT_FALSE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
    SetForegroundWindow(MainWindow());
    HWND box = MainWindowControl("编辑框1");
    SetFocus(box);
    SetWindowTextA(box, "");
    PressKey('A');
    EXPECT_EQ(TextOf(box), "65");
}

}  // namespace
