#include "app/contact_window.h"

#include "app/program_icon.h"
#include "input/message_loop.h"

#include <iterator>

const char kContactWindowClass[] = "VarnholtContact";
const char kContactWindowCaption[] = "联系方式！";

namespace {

constexpr int kContactWindowWidth = 230;
constexpr int kContactWindowHeight = 81;
constexpr DWORD kContactWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;

constexpr ControlRow kContactWindowRows[] = {
    {"标签1", ControlKind::WrappingLabel, 0, 0, 224, 56, "20481357\r\n\r\nvarnholt@example.com",
     RGB(255, 128, 0), FontKind::F14},
};

HWND g_contactWindow = nullptr;
ContactWindowHost g_host = {nullptr, nullptr};  // of the open contact window
bool g_mainWindowWasEnabled = true;  // the main window's state before the contact window opened

// The main window of the moment, as the host reports it.
HWND HostMainWindow() { return g_host.mainWindow ? g_host.mainWindow() : nullptr; }

bool OnContactWindowMessage(Form& form, UINT msg, WPARAM, LPARAM, LRESULT& result) {
    switch (msg) {
    case WM_CLOSE:
        // The main window is enabled again before this window goes, so that the system
        // can hand the activation back to it.
        if (HWND main = HostMainWindow()) EnableWindow(main, g_mainWindowWasEnabled);
        DestroyWindow(form.window);
        result = 0;
        return true;
    case WM_DESTROY:
        if (form.window == g_contactWindow) g_contactWindow = nullptr;
        if (!HostMainWindow()) PostQuitMessage(0);
        return false;
    default:
        return false;
    }
}

}  // namespace

const FormLayout kContactWindowLayout = {kContactWindowRows, std::size(kContactWindowRows), nullptr, 0};

HWND ContactWindow() { return g_contactWindow; }

void OpenContactWindow(const ContactWindowHost& host) {
    g_host = host;
    RegisterFormClass(kContactWindowClass);
    HWND contact = CreateFormWindow(kContactWindowClass, kContactWindowCaption, kContactWindowStyle,
                                    kContactWindowWidth, kContactWindowHeight, host.owner, kContactWindowLayout,
                                    OnContactWindowMessage);
    if (!contact) return;
    g_contactWindow = contact;
    SetProgramIcon(contact);
    SendMessageA(contact, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    CreateFormControls(contact);
    ShowWindow(contact, SW_SHOW);

    HWND main = HostMainWindow();
    g_mainWindowWasEnabled = main && IsWindowEnabled(main);
    if (main) EnableWindow(main, FALSE);

    MSG msg;
    while (IsWindow(contact)) {
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == -1) break;
        if (got == 0) {
            // The program is ending: leave the quit for the main loop and close this window.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        DispatchLoopMessage(msg);
    }
    if (IsWindow(contact)) SendMessageA(contact, WM_CLOSE, 0, 0);
    // The close handling has normally given the main window its state back already. A
    // contact window destroyed some other way (a DestroyWindow from elsewhere) has not, and
    // the main window must not stay disabled.
    if (HWND mainNow = HostMainWindow(); mainNow && g_mainWindowWasEnabled && !IsWindowEnabled(mainNow)) {
        EnableWindow(mainNow, TRUE);
    }
}
