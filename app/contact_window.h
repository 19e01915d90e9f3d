// The contact window: a small modal window with the maker's contact details, opened by the
// main window's button 按钮1. It knows the main window only through what it is handed.
#pragma once

#include <windows.h>

#include "app/form.h"

extern const char kContactWindowClass[];
extern const char kContactWindowCaption[];
extern const FormLayout kContactWindowLayout;

// The contact window while it is open, otherwise nullptr.
HWND ContactWindow();

// What the contact window needs of the program around it: the invisible window that owns
// it, and the main window as it is at each moment (it may go while the contact window is
// open; nullptr then).
struct ContactWindowHost {
    HWND owner;
    HWND (*mainWindow)();
};

// Opens the contact window, centred, with the main window disabled, and runs its modal
// loop until it has been closed. Capture and the hotkeys go on meanwhile. Returns at once,
// showing nothing, when the window cannot be created.
void OpenContactWindow(const ContactWindowHost& host);
