// Driving the program's own code in the test process: message pumps that go through the
// program's pre-dispatch keyboard handling, injected keys, and control texts.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <string>

namespace app_testing {

// In test programs that start the program once: the focus right after start-up.
extern HWND g_focusAfterStart;
// ... and the text of every control of the main window then.
extern std::map<HWND, std::string> g_textsAtStart;

// Dispatches messages exactly as the program's loops do, until the condition holds or the
// time is up; true when it held.
bool PumpProgramUntil(const std::function<bool()>& condition, DWORD timeoutMs);
void PumpProgram(DWORD ms);

// Waits (bounded) until the main window is in the foreground and the X server sends it the
// keyboard, so that keys injected afterwards are not let go by Wine's focus-change reset
// (see testing_support::WaitForXFocus); true when it is so.
bool WaitUntilTheProgramHasTheKeyboard();

// Injects a key press (down and up), with optional modifiers held around it, then pumps.
void PressKey(BYTE key, bool shift = false, bool ctrl = false);

// Injects Alt+key in the order a person presses it (Alt down, a pause, the key, Alt up),
// which avoids the menu mode that an Alt released before its key would start.
void PressAltChord(BYTE key);

// The text of a window, also of another process's window (bounded send).
std::string TextOf(HWND window);

// A control of the program's main window by its layout name, found by its control id, so
// also in a copy of the program running as a process of its own; nullptr for an unknown name.
HWND ControlOf(HWND mainWindow, const char* name);

// The place of a child window in its parent's client coordinates, and its size.
RECT ClientPlaceOf(HWND child);

}  // namespace app_testing
