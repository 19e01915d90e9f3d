#include "app/app_fixture.h"

#include "app/main_window.h"
#include "input/message_loop.h"
#include "support/test_windows.h"

#include <vector>

namespace app_testing {

bool PumpProgramUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    const double deadline = testing_support::NowMs() + timeoutMs;
    for (;;) {
        MSG msg;
        // While capture runs on a slow machine the queue may never run dry (ticks and
        // their repaints), so the deadline is checked between messages too.
        while (testing_support::NowMs() < deadline && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message != WM_QUIT) DispatchLoopMessage(msg);
        }
        if (condition()) return true;
        const double left = deadline - testing_support::NowMs();
        if (left <= 0) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

void PumpProgram(DWORD ms) {
    PumpProgramUntil([] { return false; }, ms);
}

bool WaitUntilTheProgramHasTheKeyboard() {
    SetForegroundWindow(MainWindow());
    return PumpProgramUntil([] { return GetForegroundWindow() == MainWindow(); }, 1000) &&
           testing_support::WaitForXFocus(MainWindow(), APP_WORK_DIR);
}

void PressKey(BYTE key, bool shift, bool ctrl) {
    // The key's toggle bit flips when this thread takes its key-down message, so the wait
    // below ends once the whole press has been taken, however slow the machine (a fixed
    // pause let a loaded machine run one press behind).
    const SHORT toggleBefore = GetKeyState(key) & 1;
    if (ctrl) keybd_event(VK_CONTROL, 0, 0, 0);
    if (shift) keybd_event(VK_SHIFT, 0, 0, 0);
    keybd_event(key, 0, 0, 0);
    keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
    if (shift) keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
    if (ctrl) keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
    PumpProgramUntil(
        [&] {
            const auto up = [](int k) { return GetKeyState(k) >= 0; };
            return (GetKeyState(key) & 1) != toggleBefore && up(key) && (!shift || up(VK_SHIFT)) &&
                   (!ctrl || up(VK_CONTROL));
        },
        1000);
    PumpProgram(20);
}

void PressAltChord(BYTE key) {
    keybd_event(VK_MENU, 0, 0, 0);
    PumpProgram(100);
    keybd_event(key, 0, 0, 0);
    PumpProgram(30);
    keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
    PumpProgram(30);
    keybd_event(VK_MENU, 0, KEYEVENTF_KEYUP, 0);
    PumpProgram(60);
}

std::string TextOf(HWND window) {
    std::vector<char> buffer(4096, '\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()), SMTO_ABORTIFHUNG,
                        1000, &copied);
    buffer.back() = '\0';
    return buffer.data();
}

HWND ControlOf(HWND mainWindow, const char* name) {
    for (size_t i = 0; i < kMainWindowLayout.rowCount; ++i) {
        if (std::string(kMainWindowLayout.rows[i].name) == name) {
            return GetDlgItem(mainWindow, kFirstControlId + static_cast<int>(i));
        }
    }
    return nullptr;
}

RECT ClientPlaceOf(HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

}  // namespace app_testing
