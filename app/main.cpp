// Program entry: reads no command line and returns the process's exit code.
#include <windows.h>

#include "app/dll_search.h"
#include "app/main_window.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    KeepDllSearchToSystemFolder();
    return RunProgram();
}
