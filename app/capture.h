// Capture: the two global hotkeys that start and stop it, and the tick that fills the
// readings of the main window from the window under the cursor. It writes into the form it
// is handed, by the names of the main window's controls, and knows no window of its own.
#pragma once

#include <windows.h>

// The first id RegisterGlobalHotkey hands out is this plus one.
constexpr int kHotkeyIdBase = 33000;

// The capture period while capture runs, in milliseconds.
constexpr int kCapturePeriodMs = 20;

// Ids of Alt+F1 and Alt+F2 as registered at start; 0 for a refused registration.
extern int StartHotkeyId;
extern int StopHotkeyId;

// RegisterHotKey flags for a modifier code (1 Ctrl, 2 Shift, 4 Alt, or their sums up to 6);
// any other code is passed on unchanged.
UINT HotkeyFlagsOf(int modifierCode);

// Registers a system-wide hotkey on the window and returns its new id (33001 upward), or 0
// when the system refuses it. Every call uses up an id, refused or not. The first call
// places the hotkey filter in front of the window's procedure.
int RegisterGlobalHotkey(HWND window, int modifierCode, UINT key);

// The highest id handed out so far (kHotkeyIdBase before the first registration).
int HighestHotkeyId();

// The form whose controls the capture writes: the tick's readings go to its boxes, labels
// and swatch, and the hotkeys set the period of its timer. The main window hands itself
// over once it is created, and nullptr as it goes; without a form the capture writes nowhere.
void SetCaptureForm(HWND form);

// Starts (the start hotkey) or stops (the stop hotkey) capture.
void OnCaptureHotkey(int id);

// Reads the window under the cursor and writes the thirteen readings into the capture form.
void CaptureTick();
