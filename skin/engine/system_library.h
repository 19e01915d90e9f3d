// Loading a system library for the engine: from the system folder only, never from the
// program's folder, the current folder or PATH, where anyone who can drop a file could
// put a library of the same name.
#pragma once

#include <windows.h>

// The library `name` (a file name such as "dwmapi.dll") from the system folder; nullptr
// when it is not there. Systems that can restrict one load to the system folder
// (LOAD_LIBRARY_SEARCH_SYSTEM32: Windows 8 and later, Windows 7 with KB2533623, which
// added AddDllDirectory to kernel32) do so; older ones load it by its full path there.
HMODULE LoadSystemLibrary(const char* name);
