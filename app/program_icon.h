// The program's icon, which every window of the program carries.
#pragma once

#include <windows.h>

// Gives a window the program's icon as its large and small icon.
void SetProgramIcon(HWND window);
