/*
 * Moves the keyboard focus across threads by briefly sharing input state, then posts a whole-text
 * selection that lands after the focus change.
 */
#include "input/focus.h"

void ForceFocus(HWND window) {
    const DWORD windowThread = GetWindowThreadProcessId(window, nullptr);
    const DWORD thisThread = GetCurrentThreadId();
    AttachThreadInput(thisThread, windowThread, TRUE);
    SetFocus(window);
    AttachThreadInput(thisThread, windowThread, FALSE);
}

void FocusAndSelectAll(HWND box) {
    ForceFocus(box);
    PostMessageA(box, EM_SETSEL, 0, -1);
}
