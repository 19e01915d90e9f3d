/*
 * Implements the program's own control classes and their writes. Labels, swatches and timers keep
 * a ControlState reached through their GWLP_USERDATA, which CreateFormControls fills; each
 * procedure reads it on every message and falls back to defaults when it is absent. A label paints
 * its window text in its row's colour and font, a swatch fills itself with its current brush, and
 * a timer runs its row's handler on each WM_TIMER and kills its window timer when destroyed.
 * SetSwatchColor and SetTimerPeriod change that state and then repaint or reset the window timer.
 */
#include "app/controls.h"

#include <string>

const char kLabelClass[] = "VarnholtLabel";
const char kSwatchClass[] = "VarnholtSwatch";
const char kTimerClass[] = "VarnholtTimer";

namespace {

std::string TextOf(HWND window) {
    // One extra character leaves room for the terminator; the resize then keeps only the
    // characters actually copied.
    std::string text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowTextA(window, &text[0], static_cast<int>(text.size()))));
    return text;
}

// The whole client area is filled with the button face first, which is why WM_ERASEBKGND can skip
// erasing without leaving stale pixels.
void PaintLabel(HWND label) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(label, &ps);
    RECT r;
    GetClientRect(label, &r);
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    const ControlState* state = StateOf(label);
    const bool wrapping = state && state->row->kind == ControlKind::WrappingLabel;
    SetBkMode(dc, TRANSPARENT);
    // Without state, as before CreateFormControls has set the user data, the caption is drawn in
    // black with the stock font.
    SetTextColor(dc, state ? state->row->textColor : RGB(0, 0, 0));
    HGDIOBJ oldFont = SelectObject(dc, ShownFont(state ? state->font.get() : nullptr));
    const std::string caption = TextOf(label);
    // A wrapping label breaks words over several lines; any other label draws one line, centred
    // vertically, which DT_VCENTER only does together with DT_SINGLELINE.
    const UINT format = DT_NOCLIP | DT_LEFT | DT_VCENTER | (wrapping ? DT_WORDBREAK : DT_SINGLELINE);
    DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &r, format);
    // The old font goes back into the device context before EndPaint, so the control's font is not
    // left selected in it.
    SelectObject(dc, oldFont);
    EndPaint(label, &ps);
}

LRESULT CALLBACK LabelProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT: PaintLabel(hwnd); return 0;
    case WM_ERASEBKGND: return 1;  // the paint fills the whole client area
    default: return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

LRESULT CALLBACK SwatchProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        const ControlState* state = StateOf(hwnd);
        // A swatch with no brush yet shows the button face.
        FillRect(dc, &r, state && state->swatchBrush.get() ? state->swatchBrush.get() : GetSysColorBrush(COLOR_BTNFACE));
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

LRESULT CALLBACK TimerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_TIMER:
        // Every tick runs the handler once, whatever the timer id in the message.
        if (const ControlState* state = StateOf(hwnd); state && state->row->handler) state->row->handler(*state->row);
        return 0;
    case WM_DESTROY:
        // The window timer is killed only when the state records it as running, and the flag is
        // cleared so the state agrees with the window.
        if (ControlState* state = StateOf(hwnd); state && state->timerRunning) {
            KillTimer(hwnd, kTimerControlId);
            state->timerRunning = false;
        }
        return 0;
    default: return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

// The value stored by CreateFormControls after the control was created; 0 for a control that has
// not reached that point.
ControlState* StateOf(HWND control) {
    return reinterpret_cast<ControlState*>(GetWindowLongPtrA(control, GWLP_USERDATA));
}

void RegisterClassOnce(const char* name, WNDPROC proc, UINT style) {
    WNDCLASSA wc{};
    // An existing class of that name returns early, which makes repeated calls harmless and keeps
    // the first procedure and style.
    if (GetClassInfoA(GetModuleHandleA(nullptr), name, &wc)) return;
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // A null background brush makes the default erase paint nothing; the label and swatch
    // procedures fill their own client areas.
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    wc.lpszClassName = name;
    RegisterClassA(&wc);
}

void RegisterControlClasses() {
    RegisterClassOnce(kLabelClass, LabelProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
    RegisterClassOnce(kSwatchClass, SwatchProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
    // Style 0: the timer window is never shown, so it needs no redraw or double-click flags.
    RegisterClassOnce(kTimerClass, TimerProc, 0);
}

void SetLabelCaption(HWND label, const char* caption) {
    SetWindowTextA(label, caption);
    // FALSE asks for no erase, because the label's paint covers the whole client area anyway.
    InvalidateRect(label, nullptr, FALSE);
}

void SetSwatchColor(HWND swatch, COLORREF color) {
    ControlState* state = StateOf(swatch);
    if (!state) return;
    // The button-face marker is turned into the system colour only for the brush; swatchColor
    // keeps the marker, so SwatchColor returns kButtonFaceColor again.
    const COLORREF shown = color == kButtonFaceColor ? GetSysColor(COLOR_BTNFACE) : color;
    state->swatchColor = color;
    state->swatchBrush.reset(CreateSolidBrush(shown));  // deletes the previous brush
    InvalidateRect(swatch, nullptr, FALSE);
}

COLORREF SwatchColor(HWND swatch) {
    const ControlState* state = StateOf(swatch);
    return state ? state->swatchColor : kButtonFaceColor;
}

void SetTimerPeriod(HWND timer, int milliseconds) {
    ControlState* state = StateOf(timer);
    if (!state) return;
    // A negative period counts as 0, the stopped state, e.g. -5 stops the timer.
    if (milliseconds < 0) milliseconds = 0;
    // An unchanged period leaves a running timer alone, so it keeps its rhythm.
    if (milliseconds == state->timerPeriod) return;
    state->timerPeriod = milliseconds;
    // A running timer is killed before the new period is set. A period of 0 leaves it stopped, and
    // timerRunning is true only when SetTimer succeeded.
    if (state->timerRunning) KillTimer(timer, kTimerControlId);
    state->timerRunning = milliseconds > 0 && SetTimer(timer, kTimerControlId, static_cast<UINT>(milliseconds), nullptr);
}

// Returns the recorded period, not whether the window timer is actually running.
int TimerPeriod(HWND timer) {
    const ControlState* state = StateOf(timer);
    return state ? state->timerPeriod : 0;
}
