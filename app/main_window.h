// The program's life: start-up, the main window and its message loop, shut-down.
#pragma once

#include <windows.h>

#include <string_view>

#include "app/form.h"

// Window class and caption by which other programs find the main window.
extern const char kMainWindowClass[];
extern const char kMainWindowCaption[];

extern const FormLayout kMainWindowLayout;

// The main window, or nullptr when it does not exist.
HWND MainWindow();

// The invisible window that owns the contact window.
HWND OwnerWindow();

// A control of the main window by its name.
HWND MainWindowControl(std::string_view name);

// Start-up up to the shown main window: current directory, owner window, main window with
// its controls, OnMainWindowCreated, shown. nullptr when the main window cannot be created.
HWND StartProgram();

// Skin, capture form, hotkeys and focus, run once while the main window is still hidden.
void OnMainWindowCreated();

// The message loop of the program; returns the exit code that WM_QUIT carries.
int RunMessageLoop();

// The whole program: start-up, message loop, exit code (−1 when there is no main window).
int RunProgram();
