// The keyboard handling that every message loop of the program applies before it
// dispatches a message: Tab and Shift+Tab move among a form's tab stops, plain Esc closes
// the form. Every other key-down first runs the key-down handler of the control it is meant
// for, if that control has one, and then passes on to the control unchanged.
#pragma once

#include <windows.h>

#include <functional>

struct ModifierState {
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
};

// Ctrl, Shift and Alt as GetKeyState reports them now; the key itself does not count as
// its own modifier (a Shift key-down already reads Shift as down).
ModifierState ReadModifiers(UINT key);

enum class FormKeyAction { PassOn, NextTabStop, PreviousTabStop, CloseForm };

// What a form does with a key-down.
FormKeyAction FormKeyActionOf(UINT key, const ModifierState& modifiers);

// The index of the tab stop after (or before) `current` in an order of `count` stops,
// wrapping at both ends and skipping stops that are not usable; -1 when none is usable.
// A `current` of -1 (the focus on none of them) starts before the first stop.
int NextTabIndex(int count, int current, bool forward, const std::function<bool(int)>& usable);

// The key code a key-down handler is given: the virtual-key code, with the keypad's digits,
// minus, point and slash mapped to the codes of the main keyboard's digits, minus, full
// stop and slash. Every other key keeps its code (keypad asterisk and plus among them).
int DeliveredKeyCode(UINT virtualKey);

// The modifier state as one number: 1 Ctrl, 2 Shift, 4 Alt, added together.
int ModifierValue(const ModifierState& modifiers);

// The pre-dispatch function of the program's message loops; true when it consumed the message.
bool PreDispatchKeyboard(MSG& msg);
