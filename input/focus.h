// Moving the keyboard focus into a window of any thread, and selecting an edit box's text.
#pragma once

#include <windows.h>

// Gives the keyboard focus to the window, attaching this thread's input state to the
// window's thread for the moment of the SetFocus call. For a window of this thread the
// system refuses both attach calls and SetFocus acts directly. Nothing is reported.
void ForceFocus(HWND window);

// Focuses the edit box and posts the selection of its whole text. The selection takes
// effect when this thread next takes its posted messages, before any keyboard input
// that is already waiting.
void FocusAndSelectAll(HWND box);
