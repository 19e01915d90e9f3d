/*
 * Keyboard handling shared by every form, run on each message before it is dispatched.
 * PreDispatchKeyboard finds the form owning the key's window and reads the modifier state. It
 * turns Tab, Shift+Tab and Escape into focus moves through the layout's tab order or a WM_CLOSE,
 * and consumes those keys. Every other key first goes to the control's own onKeyDown handler, with
 * keypad digits and symbols delivered as the main-keyboard codes and the modifiers as a 1/2/4 sum,
 * and is then dispatched as usual.
 */
#include "app/keyboard.h"

#include "app/form.h"

// A modifier key never counts as its own modifier, so pressing Ctrl alone gives ctrl false.
// GetKeyState below 0 means the key was down when the message was queued.
ModifierState ReadModifiers(UINT key) {
    ModifierState m;
    m.ctrl = key != VK_CONTROL && key != VK_LCONTROL && key != VK_RCONTROL && GetKeyState(VK_CONTROL) < 0;
    m.shift = key != VK_SHIFT && key != VK_LSHIFT && key != VK_RSHIFT && GetKeyState(VK_SHIFT) < 0;
    m.alt = key != VK_MENU && key != VK_LMENU && key != VK_RMENU && GetKeyState(VK_MENU) < 0;
    return m;
}

namespace {

struct KeyMapping {
    UINT from;
    int to;
};

constexpr KeyMapping kKeypadMappings[] = {
    {VK_SUBTRACT, 0xBD},  // keypad minus: the main keyboard's minus key
    {VK_DECIMAL, 0xBE},   // keypad point: the full stop key
    {VK_DIVIDE, 0xBF},    // keypad slash: the slash key
};

}  // namespace

int DeliveredKeyCode(UINT virtualKey) {
    // Keypad digits become the character codes of the digit keys, e.g. VK_NUMPAD7 gives '7'.
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9) return static_cast<int>('0' + (virtualKey - VK_NUMPAD0));
    for (const KeyMapping& mapping : kKeypadMappings) {
        if (mapping.from == virtualKey) return mapping.to;
    }
    return static_cast<int>(virtualKey);
}

// The same 1 Ctrl, 2 Shift, 4 Alt sum as the hotkey modifier codes, e.g. Ctrl+Alt gives 5.
int ModifierValue(const ModifierState& m) { return (m.ctrl ? 1 : 0) + (m.shift ? 2 : 0) + (m.alt ? 4 : 0); }

FormKeyAction FormKeyActionOf(UINT key, const ModifierState& m) {
    // Tab moves with or without Shift, but Ctrl+Tab and Alt+Tab are passed on; Escape closes only
    // when no modifier is held.
    if (key == VK_TAB && !m.ctrl && !m.alt) return m.shift ? FormKeyAction::PreviousTabStop : FormKeyAction::NextTabStop;
    if (key == VK_ESCAPE && !m.ctrl && !m.alt && !m.shift) return FormKeyAction::CloseForm;
    return FormKeyAction::PassOn;
}

int NextTabIndex(int count, int current, bool forward, const std::function<bool(int)>& usable) {
    if (count <= 0) return -1;
    // With no current stop, the search starts before the first index going forward and after the
    // last going back. E.g. count 4 with current -1 tries 0 first going forward and 3 first going
    // back; from current 3 forward it tries 0.
    int index = current < 0 ? (forward ? -1 : 0) : current;
    // Each index is tried at most once, so the result is -1 when no stop is usable or count is 0
    // or less.
    for (int step = 0; step < count; ++step) {
        index = forward ? (index + 1) % count : (index - 1 + count) % count;
        if (usable(index)) return index;
    }
    return -1;
}

namespace {

void MoveFocus(const Form& form, bool forward) {
    const FormLayout& layout = *form.layout;
    const int count = static_cast<int>(layout.tabCount);
    auto stop = [&](int i) { return FormControl(form.window, layout.tabOrder[i]); };
    HWND focus = GetFocus();
    int current = -1;
    // A focus outside the tab order leaves current at -1; a control listed twice takes its later
    // index.
    for (int i = 0; i < count; ++i) {
        if (stop(i) == focus) current = i;
    }
    const int next = NextTabIndex(count, current, forward, [&](int i) { return IsUsableTabStop(stop(i)); });
    if (next >= 0) SetFocus(stop(next));
}

}  // namespace

bool PreDispatchKeyboard(MSG& msg) {
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
    // The root ancestor finds the form from a key sent to any of its controls.
    const Form* form = FormOf(msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr);
    if (!form) return false;
    const UINT key = static_cast<UINT>(msg.wParam & 0xFF);
    const ModifierState modifiers = ReadModifiers(key);
    // Tab and Escape return true and so never reach the control.
    switch (FormKeyActionOf(key, modifiers)) {
    case FormKeyAction::NextTabStop: MoveFocus(*form, true); return true;
    case FormKeyAction::PreviousTabStop: MoveFocus(*form, false); return true;
    case FormKeyAction::CloseForm: SendMessageA(form->window, WM_CLOSE, 0, 0); return true;
    case FormKeyAction::PassOn: break;
    }
    // The handler runs first; returning false then lets the control receive the key as well.
    if (const ControlRow* row = RowOf(msg.hwnd); row && row->onKeyDown) {
        row->onKeyDown(DeliveredKeyCode(key), ModifierValue(modifiers));
    }
    return false;
}
