// A library planted where a program might look for one by name: loaded, it leaves a mark
// beside itself (its own path with ".mark" appended), so that a test sees it was loaded
// even where the process then fails. It exports the skin engine's two entries, doing
// nothing, so that it also passes for a foreign engine. It imports kernel32 alone and
// needs no C runtime, so that it loads even planted under the name of a runtime library.
#include <windows.h>

extern "C" {
int WINAPI Veneer_AttachEx(const char*, const char*) { return 1; }
int WINAPI Veneer_SetAero(int) { return 1; }

BOOL WINAPI DllMainCRTStartup(HINSTANCE self, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    char mark[MAX_PATH + 8];
    const DWORD length = GetModuleFileNameA(self, mark, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return TRUE;
    lstrcpyA(mark + length, ".mark");
    HANDLE file = CreateFileA(mark, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return TRUE;
}
}
