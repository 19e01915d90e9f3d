// Program entry: reads no command line and returns the process's exit code.
#include <windows.h>

#include "app/dll_search.h"
#include "app/main_window.h"

// The library search is kept to the system folder before any other code of the program runs:
// a constructor of the highest priority a program can give runs before every other one,
// among them the stack protector's guard set-up, which draws its value from the system's
// cryptographic service and so loads its libraries (bcrypt, rsaenh) by name.
__attribute__((constructor(101))) static void KeepDllSearchBeforeAnythingElse() { KeepDllSearchToSystemFolder(); }

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return RunProgram(); }
