/*
 * Turns a FormLayout table into a working window. CreateFormWindow creates the window centred on
 * the screen, carrying a heap Form that FormProc stores in the window's user data and lists in
 * g_forms. CreateFormControls then makes one child per row with its own ControlState. FormProc
 * offers each message to the form's handler first, then gives every form a button-face background,
 * white edit boxes, click dispatch to the row handlers and the focus rule. It frees the Form with
 * all control states at WM_NCDESTROY. Lookups by window or control name go through g_forms.
 */
#include "app/form.h"

#include "app/controls.h"
#include "app/fonts.h"

#include <algorithm>

namespace {

// Added at WM_NCCREATE and removed at WM_NCDESTROY; FormOf searches it front to back.
std::vector<Form*> g_forms;  // every form window that exists

// The focus rule of every form: it never keeps the focus itself but passes it on to the
// control that had it last, or else to its first usable tab stop.
void PassFocusOn(Form& form) {
    HWND target = form.lastFocus;
    if (!target || !IsWindow(target) || !IsChild(form.window, target)) target = FirstTabStop(form.window);
    if (target) SetFocus(target);
}

LRESULT CALLBACK FormProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // WM_NCCREATE is the first message carrying lpCreateParams, the Form passed by
    // CreateFormWindow. Any message before it finds no user data and goes to DefWindowProcA.
    if (msg == WM_NCCREATE) {
        auto* form = static_cast<Form*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        form->window = hwnd;
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
        g_forms.push_back(form);
    }
    Form* form = reinterpret_cast<Form*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!form) return DefWindowProcA(hwnd, msg, wParam, lParam);

    LRESULT result = 0;
    // A handler that returns true ends the handling here with its result, so none of the default
    // behaviour below, not even DefWindowProcA, runs for that message.
    if (form->handler && form->handler(*form, msg, wParam, lParam, result)) return result;

    switch (msg) {
    case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(reinterpret_cast<HDC>(wParam), &r, GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    // Edit boxes draw their text in their row's colour on white, and the returned white brush
    // fills the rest of the box.
    case WM_CTLCOLOREDIT: {
        const ControlState* state = StateOf(reinterpret_cast<HWND>(lParam));
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, state ? state->row->textColor : RGB(0, 0, 0));
        SetBkColor(dc, RGB(255, 255, 255));
        return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    }
    case WM_COMMAND:
        // Only notifications carrying a control handle run a row handler; RowOf returns nothing
        // for children of windows that are not forms.
        if (HIWORD(wParam) == BN_CLICKED && lParam) {
            if (const ControlRow* row = RowOf(reinterpret_cast<HWND>(lParam)); row && row->handler) row->handler(*row);
            return 0;
        }
        break;
    case WM_ACTIVATE:
        // The control holding the focus is saved on deactivation, so that the next WM_SETFOCUS can
        // return the focus to it.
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
        // Deleting the Form destroys its ControlStates, whose GdiObject members delete the fonts
        // and swatch brushes.
        delete form;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

void RegisterFormClass(const char* className) {
    RegisterClassOnce(className, FormProc, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS);
}

HWND CreateFormWindow(const char* className, const char* caption, DWORD style, int width, int height,
                      HWND owner, const FormLayout& layout, FormMessageHandler handler) {
    auto form = std::make_unique<Form>();
    form->layout = &layout;
    form->handler = handler;
    // Centred on the primary screen, e.g. a 230-pixel-wide window on a 1920-pixel screen gets x =
    // 845.
    const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    // form.get() travels as lpCreateParams to WM_NCCREATE, where FormProc takes it over.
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
    // A row's control id is kFirstControlId plus its index, e.g. the third row gets 1002.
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
        // Buttons get no font of their own, so ShownFont gives them the stock font.
        if (row.kind != ControlKind::Button) state->font.reset(MakeFont(row.font));
        HWND control = CreateWindowExA(exStyle, cls, row.text ? row.text : "", style, row.x, row.y, row.width,
                                       row.height, formWindow,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + i)),
                                       GetModuleHandleA(nullptr), nullptr);
        // When creation fails, the state and its font are dropped, and the row is then not found
        // by FormControl.
        if (!control) continue;
        state->handle = control;
        // The state is attached only after CreateWindowExA returns, so paints during creation use
        // the defaults for a missing state.
        SetWindowLongPtrA(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state.get()));
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(ShownFont(state->font.get())), FALSE);
        // EM_LIMITTEXT limits only what the user types, here to one character; SetWindowTextA from
        // the capture writes are not limited by it.
        if (row.kind == ControlKind::Edit) SendMessageA(control, EM_LIMITTEXT, 1, 0);
        if (row.kind == ControlKind::PictureBox) {
            form->controls.push_back(std::move(state));
            // The initial colour is the button-face marker, which gives a new swatch its first
            // brush.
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
        // Names are compared in table order, so with duplicate names the first row wins.
        if (name == state->row->name) return state->handle;
    }
    return nullptr;
}

const ControlRow* RowOf(HWND control) {
    HWND parent = GetParent(control);
    // The parent must be a form, so that the user data of another window's children is not read as
    // a ControlState.
    if (!FormOf(parent)) return nullptr;
    const ControlState* state = StateOf(control);
    return state ? state->row : nullptr;
}

bool IsUsableTabStop(HWND control) {
    return control && (GetWindowLongPtrA(control, GWL_STYLE) & WS_VISIBLE) && IsWindowEnabled(control);
}

HWND FirstTabStop(HWND formWindow) {
    const Form* form = FormOf(formWindow);
    if (!form) return nullptr;
    // Names in the tab order that have no control give nullptr, which IsUsableTabStop rejects, so
    // they are skipped.
    for (size_t i = 0; i < form->layout->tabCount; ++i) {
        HWND control = FormControl(formWindow, form->layout->tabOrder[i]);
        if (IsUsableTabStop(control)) return control;
    }
    return nullptr;
}
