// The contact window: a small modal window with the maker's contact details, opened by the
// main window's button 按钮1.
#pragma once

#include <windows.h>

#include "app/form.h"

extern const char kContactWindowClass[];
extern const char kContactWindowCaption[];
extern const FormLayout kContactWindowLayout;

// The contact window while it is open, otherwise nullptr.
HWND ContactWindow();

// Opens the contact window, centred, with the main window disabled, and runs its modal
// loop until it has been closed. Capture and the hotkeys go on meanwhile. Returns at once,
// showing nothing, when the window cannot be created.
void OnContactButtonClick(const ControlRow& button);
