/*
 * Main-window handlers: the Copy buttons focus the edit box their row names, select all of it and
 * type Ctrl+C, and the key-code box shows each key's decimal code.
 */
#include "app/main_window_handlers.h"

#include "app/main_window.h"
#include "input/focus.h"
#include "input/key_chord.h"

void CopyBoxText(HWND box) {
    FocusAndSelectAll(box);
    SendKeyChord('C', VK_CONTROL);
}

void OnCopyButtonClick(const ControlRow& button) {
    if (HWND box = MainWindowControl(button.target)) CopyBoxText(box);
}

void OnKeyCodeBoxKeyDown(int keyCode, int /*modifiers*/) {
    char text[16];
    wsprintfA(text, "%d", keyCode);
    SetWindowTextA(MainWindowControl("编辑框1"), text);
}
