/*
 * Flips WS_VISIBLE in the style word directly for the lock, and turns a non-client hit code into a
 * stock cursor or a system command, activating the window before such a command.
 */
#include "system_caption.h"

RedrawLock::RedrawLock(HWND window) : window_(window), held_(false) {
    const LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE);
    // Nothing is held for a hidden window, so the destructor changes nothing.
    if (!(style & WS_VISIBLE)) return;
    // Not WM_SETREDRAW: Wine answers it by validating the whole window, which would drop
    // the client area's pending paints.
    SetWindowLongPtrA(window, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_VISIBLE));
    held_ = true;
}

RedrawLock::~RedrawLock() {
    // The call under the lock can end the window.
    if (!held_ || !IsWindow(window_)) return;
    // The style is read again, not restored from a saved copy, so style changes made under the
    // lock survive.
    SetWindowLongPtrA(window_, GWL_STYLE, GetWindowLongPtrA(window_, GWL_STYLE) | WS_VISIBLE);
}

bool SetFrameCursor(HWND window, WPARAM wParam, LPARAM lParam) {
    // wParam is the window under the cursor; a child's query goes back to the system.
    if (reinterpret_cast<HWND>(wParam) != window) return false;
    LPCTSTR cursor = nullptr;
    switch (LOWORD(lParam)) {
    case HTCAPTION:
    case HTSYSMENU:
    case HTMINBUTTON:
    case HTMAXBUTTON:
    case HTCLOSE:
    case HTHELP:
    case HTBORDER: cursor = IDC_ARROW; break;
    case HTLEFT:
    case HTRIGHT: cursor = IDC_SIZEWE; break;
    case HTTOP:
    case HTBOTTOM: cursor = IDC_SIZENS; break;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: cursor = IDC_SIZENWSE; break;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: cursor = IDC_SIZENESW; break;
    default: return false;
    }
    SetCursor(LoadCursor(nullptr, cursor));
    return true;
}

WPARAM CaptionPressCommand(HWND window, WPARAM hit) {
    if (hit == HTCAPTION) return SC_MOVE | HTCAPTION;
    if (hit == HTSYSMENU && (GetWindowLongPtrA(window, GWL_STYLE) & WS_SYSMENU)) return SC_MOUSEMENU | HTSYSMENU;
    return 0;
}

bool ActivateForCaptionPress(HWND window) {
    if (GetActiveWindow() == window) return true;
    // SetForegroundWindow can be refused and still leave the window active, so the active window
    // is checked again after it.
    return SetForegroundWindow(window) || GetActiveWindow() == window;
}
