#include "app/form.h"

#include <algorithm>
#include <string>

const char kLabelClass[] = "VarnholtLabel";
const char kSwatchClass[] = "VarnholtSwatch";
const char kTimerClass[] = "VarnholtTimer";

namespace {

std::vector<Form*> g_forms;  // every form window that exists

ControlState* StateOf(HWND control) {
    return reinterpret_cast<ControlState*>(GetWindowLongPtrA(control, GWLP_USERDATA));
}

HFONT MakeFont(FontKind kind) {
    int height = 0;
    switch (kind) {
    case FontKind::GUI: return nullptr;
    case FontKind::F19: height = -19; break;
    case FontKind::F14: height = -14; break;
    case FontKind::F12: height = -12; break;
    }
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = PROOF_QUALITY;
    return CreateFontIndirectA(&lf);
}

HFONT FontOf(const ControlState* state) {
    if (state && state->font.get()) return state->font.get();
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

std::string TextOf(HWND window) {
    std::string text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowTextA(window, &text[0], static_cast<int>(text.size()))));
    return text;
}

void PaintLabel(HWND label) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(label, &ps);
    RECT r;
    GetClientRect(label, &r);
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    const ControlState* state = StateOf(label);
    const bool wrapping = state && state->row->kind == ControlKind::WrappingLabel;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, state ? state->row->textColor : RGB(0, 0, 0));
    HGDIOBJ oldFont = SelectObject(dc, FontOf(state));
    const std::string caption = TextOf(label);
    const UINT format = DT_NOCLIP | DT_LEFT | DT_VCENTER | (wrapping ? DT_WORDBREAK : DT_SINGLELINE);
    DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &r, format);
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
        if (ControlState* state = StateOf(hwnd); state && state->timerRunning) {
            KillTimer(hwnd, kTimerControlId);
            state->timerRunning = false;
        }
        return 0;
    default: return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

void RegisterClassOnce(const char* name, WNDPROC proc, UINT style) {
    WNDCLASSA wc{};
    if (GetClassInfoA(GetModuleHandleA(nullptr), name, &wc)) return;
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    wc.lpszClassName = name;
    RegisterClassA(&wc);
}

// The focus rule of every form: it never keeps the focus itself but passes it on to the
// control that had it last, or else to its first usable tab stop.
void PassFocusOn(Form& form) {
    HWND target = form.lastFocus;
    if (!target || !IsWindow(target) || !IsChild(form.window, target)) target = FirstTabStop(form.window);
    if (target) SetFocus(target);
}

LRESULT CALLBACK FormProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* form = static_cast<Form*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        form->window = hwnd;
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
        g_forms.push_back(form);
    }
    Form* form = reinterpret_cast<Form*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!form) return DefWindowProcA(hwnd, msg, wParam, lParam);

    LRESULT result = 0;
    if (form->handler && form->handler(*form, msg, wParam, lParam, result)) return result;

    switch (msg) {
    case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(reinterpret_cast<HDC>(wParam), &r, GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    case WM_CTLCOLOREDIT: {
        const ControlState* state = StateOf(reinterpret_cast<HWND>(lParam));
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, state ? state->row->textColor : RGB(0, 0, 0));
        SetBkColor(dc, RGB(255, 255, 255));
        return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    }
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED && lParam) {
            if (const ControlRow* row = RowOf(reinterpret_cast<HWND>(lParam)); row && row->handler) row->handler(*row);
            return 0;
        }
        break;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus && IsChild(hwnd, focus)) form->lastFocus = focus;
        }
        break;
    case WM_SETFOCUS:
        PassFocusOn(*form);
        return 0;
    case WM_NCDESTROY: {
        // The controls are gone by now; their fonts, brushes and states go with the form.
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        g_forms.erase(std::remove(g_forms.begin(), g_forms.end(), form), g_forms.end());
        delete form;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

void RegisterControlClasses() {
    RegisterClassOnce(kLabelClass, LabelProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
    RegisterClassOnce(kSwatchClass, SwatchProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
    RegisterClassOnce(kTimerClass, TimerProc, 0);
}

void RegisterFormClass(const char* className) {
    RegisterClassOnce(className, FormProc, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS);
}

HWND CreateFormWindow(const char* className, const char* caption, DWORD style, int width, int height,
                      HWND owner, const FormLayout& layout, FormMessageHandler handler) {
    auto form = std::make_unique<Form>();
    form->layout = &layout;
    form->handler = handler;
    const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    HWND window = CreateWindowExA(0, className, caption, style, x, y, width, height, owner, nullptr,
                                  GetModuleHandleA(nullptr), form.get());
    // Once WM_NCCREATE has run, the window owns the form and frees it when it goes.
    if (window || FormOf(form->window)) form.release();
    return window;
}

void CreateFormControls(HWND formWindow) {
    Form* form = FormOf(formWindow);
    if (!form) return;
    RegisterControlClasses();
    const FormLayout& layout = *form->layout;
    for (size_t i = 0; i < layout.rowCount; ++i) {
        const ControlRow& row = layout.rows[i];
        const char* cls = nullptr;
        DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
        DWORD exStyle = 0;
        switch (row.kind) {
        case ControlKind::Edit:
            cls = "EDIT";
            style |= WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL;
            exStyle = WS_EX_CLIENTEDGE;
            break;
        case ControlKind::Label:
        case ControlKind::WrappingLabel:
            cls = kLabelClass;
            style |= WS_VISIBLE;
            break;
        case ControlKind::Button:
            cls = "BUTTON";
            style |= WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_MULTILINE | BS_CENTER | BS_VCENTER;
            break;
        case ControlKind::PictureBox:
            cls = kSwatchClass;
            style |= WS_VISIBLE | WS_BORDER;
            break;
        case ControlKind::Timer:
            cls = kTimerClass;  // never shown: it only carries the window timer
            break;
        }
        auto state = std::make_unique<ControlState>();
        state->row = &row;
        if (row.kind != ControlKind::Button) state->font.reset(MakeFont(row.font));
        HWND control = CreateWindowExA(exStyle, cls, row.text ? row.text : "", style, row.x, row.y, row.width,
                                       row.height, formWindow,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + i)),
                                       GetModuleHandleA(nullptr), nullptr);
        if (!control) continue;
        state->handle = control;
        SetWindowLongPtrA(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state.get()));
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(state.get())), FALSE);
        if (row.kind == ControlKind::Edit) SendMessageA(control, EM_LIMITTEXT, 1, 0);
        if (row.kind == ControlKind::PictureBox) {
            form->controls.push_back(std::move(state));
            SetSwatchColor(control, kButtonFaceColor);
            continue;
        }
        form->controls.push_back(std::move(state));
    }
}

Form* FormOf(HWND window) {
    if (!window) return nullptr;
    for (Form* form : g_forms) {
        if (form->window == window) return form;
    }
    return nullptr;
}

HWND FormControl(HWND formWindow, std::string_view name) {
    const Form* form = FormOf(formWindow);
    if (!form) return nullptr;
    for (const auto& state : form->controls) {
        if (name == state->row->name) return state->handle;
    }
    return nullptr;
}

const ControlRow* RowOf(HWND control) {
    HWND parent = GetParent(control);
    if (!FormOf(parent)) return nullptr;
    const ControlState* state = StateOf(control);
    return state ? state->row : nullptr;
}

void SetLabelCaption(HWND label, const char* caption) {
    SetWindowTextA(label, caption);
    InvalidateRect(label, nullptr, FALSE);
}

void SetSwatchColor(HWND swatch, COLORREF color) {
    ControlState* state = StateOf(swatch);
    if (!state) return;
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
    if (milliseconds < 0) milliseconds = 0;
    // An unchanged period leaves a running timer alone, so it keeps its rhythm.
    if (milliseconds == state->timerPeriod) return;
    state->timerPeriod = milliseconds;
    if (state->timerRunning) KillTimer(timer, kTimerControlId);
    state->timerRunning = milliseconds > 0 && SetTimer(timer, kTimerControlId, static_cast<UINT>(milliseconds), nullptr);
}

int TimerPeriod(HWND timer) {
    const ControlState* state = StateOf(timer);
    return state ? state->timerPeriod : 0;
}

bool IsUsableTabStop(HWND control) {
    return control && (GetWindowLongPtrA(control, GWL_STYLE) & WS_VISIBLE) && IsWindowEnabled(control);
}

HWND FirstTabStop(HWND formWindow) {
    const Form* form = FormOf(formWindow);
    if (!form) return nullptr;
    for (size_t i = 0; i < form->layout->tabCount; ++i) {
        HWND control = FormControl(formWindow, form->layout->tabOrder[i]);
        if (IsUsableTabStop(control)) return control;
    }
    return nullptr;
}
