#include "skinned_frame.h"

#include "frame_painting.h"
#include "system_caption.h"

namespace {

using frame::kNoButton;

// Sent by themed versions of Windows to draw the caption or the frame outside WM_NCPAINT.
constexpr UINT kMsgNcUahDrawCaption = 0x00AE;
constexpr UINT kMsgNcUahDrawFrame = 0x00AF;
// Sent to top-level windows when the compositor is switched on or off.
constexpr UINT kMsgDwmCompositionChanged = 0x031E;

// A window whose frame the engine draws. Records live on the process heap in one list;
// a program has a handful of windows, so a walk finds a record faster than a window
// property would (a property is a round trip to the server under Wine).
struct FramedWindow {
    HWND window;
    WNDPROC own;       // the window's own procedure, which gets every message
    bool unicode;      // subclassed with the W functions
    bool active;       // the caption shows the active look
    bool waitsForFront; // active in its thread, but activated while another window was in front
    bool leaveTracked; // a WM_NCMOUSELEAVE is on its way
    int hot;           // the button under the pointer
    int pressed;       // the button held down, with the mouse captured
    bool pressedInside;
    FramedWindow* next;
};

// Constant initial values only: the engine runs no start-up code of the C++ runtime.
FramedWindow* g_framed = nullptr;
const skin_format::Skin* g_skin = nullptr;
FrameLookRenewer g_renewLook = nullptr;

FramedWindow* Find(HWND window) {
    for (FramedWindow* fw = g_framed; fw; fw = fw->next) {
        if (fw->window == window) return fw;
    }
    return nullptr;
}

void Unlink(FramedWindow* gone) {
    for (FramedWindow** link = &g_framed; *link; link = &(*link)->next) {
        if (*link == gone) {
            *link = gone->next;
            return;
        }
    }
}

LRESULT CallOwn(const FramedWindow& fw, UINT msg, WPARAM wParam, LPARAM lParam) {
    return fw.unicode ? CallWindowProcW(fw.own, fw.window, msg, wParam, lParam)
                      : CallWindowProcA(fw.own, fw.window, msg, wParam, lParam);
}

LRESULT CALLBACK FramedWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

LONG_PTR OurProc() { return reinterpret_cast<LONG_PTR>(FramedWindowProc); }

// Gives the window its own procedure back, unless someone subclassed it after the engine.
void RestoreOwnProc(const FramedWindow& fw) {
    const LONG_PTR own = reinterpret_cast<LONG_PTR>(fw.own);
    if (fw.unicode) {
        if (GetWindowLongPtrW(fw.window, GWLP_WNDPROC) == OurProc()) SetWindowLongPtrW(fw.window, GWLP_WNDPROC, own);
    } else if (GetWindowLongPtrA(fw.window, GWLP_WNDPROC) == OurProc()) {
        SetWindowLongPtrA(fw.window, GWLP_WNDPROC, own);
    }
}

void RedrawFrame(HWND window) { RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE); }

// ---- Where things are ------------------------------------------------------------------

int ButtonUnder(HWND window, POINT screen) {
    WindowFrame f;
    if (!g_skin || !ReadWindowFrame(window, *g_skin, false, f)) return kNoButton;
    return frame::ButtonAt(f.layout, screen.x - f.origin.x, screen.y - f.origin.y);
}

int ButtonOfHit(WPARAM hit) {
    switch (hit) {
    case HTCLOSE: return frame::kClose;
    case HTMAXBUTTON: return frame::kMaximize;
    case HTMINBUTTON: return frame::kMinimize;
    default: return kNoButton;
    }
}

LRESULT HitOfButton(int kind) {
    return kind == frame::kClose ? HTCLOSE : kind == frame::kMaximize ? HTMAXBUTTON : HTMINBUTTON;
}

WPARAM CommandOfButton(HWND window, int kind) {
    switch (kind) {
    case frame::kClose: return SC_CLOSE;
    case frame::kMaximize: return IsZoomed(window) ? SC_RESTORE : SC_MAXIMIZE;
    default: return IsIconic(window) ? SC_RESTORE : SC_MINIMIZE;
    }
}

// ---- Drawing --------------------------------------------------------------------------

void PaintFrame(const FramedWindow& fw) {
    if (!g_skin) return;
    frame::FrameLook look;
    look.active = fw.active || (fw.waitsForFront && GetForegroundWindow() == fw.window);
    look.maximized = IsZoomed(fw.window) != FALSE;
    if (fw.pressed != kNoButton) {
        if (fw.pressedInside) look.buttons[fw.pressed] = frame::kPressed;
    } else if (fw.hot != kNoButton) {
        look.buttons[fw.hot] = frame::kHot;
    }
    PaintWindowFrame(fw.window, *g_skin, look);
}

// ---- Messages -------------------------------------------------------------------------

// The engine draws this frame now: a usable skin, a full caption, not minimised (the
// system shows a minimised window its own way), no menu bar.
bool DrawsFrame(const FramedWindow& fw) {
    if (!g_skin) return false;
    const LONG_PTR style = GetWindowLongPtrA(fw.window, GWL_STYLE);
    return (style & WS_CAPTION) == WS_CAPTION && !(style & WS_MINIMIZE) && !GetMenu(fw.window);
}

void SetHot(FramedWindow& fw, int hot) {
    if (fw.hot == hot) return;
    fw.hot = hot;
    PaintFrame(fw);
}

LRESULT OnNcHitTest(const FramedWindow& fw, WPARAM wParam, LPARAM lParam) {
    const LRESULT own = CallOwn(fw, WM_NCHITTEST, wParam, lParam);
    // Only the caption's answers depend on where the engine put its buttons.
    if (own != HTCAPTION && own != HTSYSMENU && own != HTCLOSE && own != HTMAXBUTTON && own != HTMINBUTTON &&
        own != HTHELP) {
        return own;
    }
    const int kind = ButtonUnder(fw.window, {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
    if (kind != kNoButton) return HitOfButton(kind);
    return own == HTSYSMENU ? HTSYSMENU : HTCAPTION;
}

// The caption's state is the low word: the high word can be set around minimising and
// restoring, and a window restored inactive would otherwise keep the active look.
bool ActivatedBy(WPARAM ncActivate) { return LOWORD(ncActivate) != FALSE; }

LRESULT OnNcActivate(FramedWindow& fw, WPARAM wParam) {
    // An lParam of -1 has the system take the new state without painting its own frame.
    const LRESULT result = CallOwn(fw, WM_NCACTIVATE, wParam, static_cast<LPARAM>(-1));
    if (result) fw.active = ActivatedBy(wParam);
    fw.waitsForFront = false;
    PaintFrame(fw);
    return result;
}

// A window activated while another was in front looks inactive until it comes to the front
// itself. Windows then says so with another WM_NCACTIVATE; Wine does not when the window was
// activated while still hidden (as a program's first window is), so such a window looks
// active whenever it is found in front.
void OnActivate(FramedWindow& fw, WPARAM wParam) { fw.waitsForFront = LOWORD(wParam) != WA_INACTIVE && !fw.active; }

void OnNcMouseMove(FramedWindow& fw, WPARAM hit) {
    const int kind = ButtonOfHit(hit);
    if (kind != kNoButton && !fw.leaveTracked) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE | TME_NONCLIENT, fw.window, 0};
        fw.leaveTracked = TrackMouseEvent(&track) != FALSE;
    }
    SetHot(fw, kind);
}

void OnNcMouseLeave(FramedWindow& fw) {
    fw.leaveTracked = false;
    SetHot(fw, kNoButton);
}

// A press on a caption button: the mouse is captured until the button comes up.
bool OnNcButtonDown(FramedWindow& fw, WPARAM hit) {
    const int kind = ButtonOfHit(hit);
    if (kind == kNoButton) return false;
    fw.pressed = kind;
    fw.pressedInside = true;
    SetCapture(fw.window);
    PaintFrame(fw);
    return true;
}

// A press on the caption or its system-menu icon. The system's own handling of it paints its
// caption, at the start of every drag, so the engine does its work instead: brings the
// window to the front, draws the frame, then starts the move (or the system menu) with the
// WM_SYSCOMMAND the system would send, whose modal loop then runs with the window shown.
bool OnCaptionPress(FramedWindow& fw, WPARAM hit, LPARAM lParam) {
    const WPARAM command = CaptionPressCommand(fw.window, hit);
    if (!command) return false;
    const HWND window = fw.window;
    if (!ActivateForCaptionPress(window)) return true;
    if (FramedWindow* still = Find(window)) PaintFrame(*still);  // activation runs the window's code
    SendMessageA(window, WM_SYSCOMMAND, command, lParam);
    return true;
}

// Setting the text or the icon: the system's handling paints its own caption at once, so it
// runs under a redraw lock, and the engine draws the caption once afterwards.
LRESULT CallOwnUnpainted(const FramedWindow& fw, UINT msg, WPARAM wParam, LPARAM lParam) {
    const HWND window = fw.window;
    LRESULT result;
    {
        RedrawLock lock(window);
        result = CallOwn(fw, msg, wParam, lParam);
    }
    if (FramedWindow* still = Find(window)) PaintFrame(*still);  // the call can end the window
    return result;
}

// The compositor was switched on or off. The system does not keep a window's attributes
// across that (and refused them while it was off), so its own glass frame would cover the
// skin and its buttons sit apart from the engine's: the look's attributes are set again.
LRESULT OnCompositionChanged(const FramedWindow& fw, WPARAM wParam, LPARAM lParam) {
    const HWND window = fw.window;
    const LRESULT result = CallOwn(fw, kMsgDwmCompositionChanged, wParam, lParam);
    if (g_renewLook && Find(window)) g_renewLook(window);
    RedrawFrame(window);
    return result;
}

POINT ScreenPointOf(HWND window, LPARAM clientPoint) {
    POINT p{static_cast<short>(LOWORD(clientPoint)), static_cast<short>(HIWORD(clientPoint))};
    ClientToScreen(window, &p);
    return p;
}

void OnPressedMouseMove(FramedWindow& fw, LPARAM lParam) {
    const bool inside = ButtonUnder(fw.window, ScreenPointOf(fw.window, lParam)) == fw.pressed;
    if (inside == fw.pressedInside) return;
    fw.pressedInside = inside;
    PaintFrame(fw);
}

// The button comes up: over the pressed button it does its command, anywhere else nothing.
void OnPressedButtonUp(FramedWindow& fw, LPARAM lParam) {
    const POINT screen = ScreenPointOf(fw.window, lParam);
    const int kind = fw.pressed;
    const bool inside = ButtonUnder(fw.window, screen) == kind;
    fw.pressed = kNoButton;
    fw.hot = kNoButton;
    fw.leaveTracked = false;
    ReleaseCapture();
    PaintFrame(fw);
    if (!inside) return;
    // Last: the command can end the window, and its record with it.
    const HWND window = fw.window;
    SendMessageA(window, WM_SYSCOMMAND, CommandOfButton(window, kind), MAKELPARAM(screen.x, screen.y));
}

LRESULT OnFramedWindowGone(FramedWindow* fw, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = CallOwn(*fw, WM_NCDESTROY, wParam, lParam);
    RestoreOwnProc(*fw);
    Unlink(fw);
    HeapFree(GetProcessHeap(), 0, fw);
    return result;
}

LRESULT CALLBACK FramedWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    FramedWindow* fw = Find(window);
    if (!fw) {
        return IsWindowUnicode(window) ? DefWindowProcW(window, msg, wParam, lParam)
                                       : DefWindowProcA(window, msg, wParam, lParam);
    }
    // While a caption button is held, the captured mouse is the engine's.
    if (fw->pressed != kNoButton) {
        switch (msg) {
        case WM_MOUSEMOVE: OnPressedMouseMove(*fw, lParam); return 0;
        case WM_LBUTTONUP: OnPressedButtonUp(*fw, lParam); return 0;
        case WM_CAPTURECHANGED:
            fw->pressed = kNoButton;
            PaintFrame(*fw);
            break;
        default: break;
        }
    }
    switch (msg) {
    case WM_NCDESTROY: return OnFramedWindowGone(fw, wParam, lParam);
    case WM_NCPAINT:
    case kMsgNcUahDrawCaption:
    case kMsgNcUahDrawFrame:
        if (!DrawsFrame(*fw)) break;
        PaintFrame(*fw);
        return 0;
    case WM_NCACTIVATE:
        if (!DrawsFrame(*fw)) {
            fw->active = ActivatedBy(wParam);
            fw->waitsForFront = false;
            break;
        }
        return OnNcActivate(*fw, wParam);
    case WM_ACTIVATE:
        OnActivate(*fw, wParam);
        break;
    case WM_NCHITTEST:
        if (!DrawsFrame(*fw)) break;
        return OnNcHitTest(*fw, wParam, lParam);
    case WM_NCMOUSEMOVE:
        if (!DrawsFrame(*fw)) break;
        OnNcMouseMove(*fw, wParam);
        if (ButtonOfHit(wParam) != kNoButton) return 0;  // the system would light its own button
        break;
    case WM_NCMOUSELEAVE:
        if (DrawsFrame(*fw)) OnNcMouseLeave(*fw);
        break;
    case WM_NCLBUTTONDOWN:
        if (DrawsFrame(*fw) && (OnNcButtonDown(*fw, wParam) || OnCaptionPress(*fw, wParam, lParam))) return 0;
        break;
    case WM_NCLBUTTONDBLCLK:
        if (DrawsFrame(*fw) && OnNcButtonDown(*fw, wParam)) return 0;
        break;
    case WM_SETCURSOR:
        if (DrawsFrame(*fw) && SetFrameCursor(window, wParam, lParam)) return TRUE;
        break;
    case WM_SETTEXT:
    case WM_SETICON:
        if (DrawsFrame(*fw)) return CallOwnUnpainted(*fw, msg, wParam, lParam);
        break;
    case kMsgDwmCompositionChanged: return OnCompositionChanged(*fw, wParam, lParam);
    default: break;
    }
    return CallOwn(*fw, msg, wParam, lParam);
}

bool SkinDrawsFrames(const skin_format::Skin* skin) {
    return skin && !skin->picture(skin_format::kPartCaptionButtons).empty();
}

}  // namespace

void SetFrameSkin(const skin_format::Skin* skin) {
    g_skin = SkinDrawsFrames(skin) ? skin : nullptr;
    for (FramedWindow* fw = g_framed; fw; fw = fw->next) RedrawFrame(fw->window);
}

void SetFrameLookRenewer(FrameLookRenewer renew) { g_renewLook = renew; }

bool WantsDrawnFrame(DWORD style, DWORD exStyle) {
    if ((style & WS_CHILD) || (exStyle & WS_EX_TOOLWINDOW)) return false;
    return !(style & WS_POPUP) || (style & WS_CAPTION) == WS_CAPTION;
}

void DrawFrameOf(HWND window) {
    if (!g_skin || !window) return;
    if (!Find(window)) {
        auto* fw = static_cast<FramedWindow*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(FramedWindow)));
        if (!fw) return;
        fw->window = window;
        fw->unicode = IsWindowUnicode(window) != FALSE;
        fw->active = GetActiveWindow() == window;
        fw->hot = fw->pressed = kNoButton;
        const LONG_PTR own = fw->unicode ? SetWindowLongPtrW(window, GWLP_WNDPROC, OurProc())
                                         : SetWindowLongPtrA(window, GWLP_WNDPROC, OurProc());
        if (!own) {
            HeapFree(GetProcessHeap(), 0, fw);
            return;
        }
        fw->own = reinterpret_cast<WNDPROC>(own);
        fw->next = g_framed;
        g_framed = fw;
    }
    RedrawFrame(window);
}

void StopDrawingFrames() {
    while (FramedWindow* fw = g_framed) {
        g_framed = fw->next;
        if (IsWindow(fw->window)) {
            RestoreOwnProc(*fw);
            if (fw->pressed != kNoButton && GetCapture() == fw->window) ReleaseCapture();
            RedrawFrame(fw->window);
        }
        HeapFree(GetProcessHeap(), 0, fw);
    }
}
