#include "system_library.h"

HMODULE LoadSystemLibrary(const char* name) {
    // kernel32 is loaded in every process, so looking it up loads nothing.
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    if (kernel && GetProcAddress(kernel, "AddDllDirectory")) {
        return LoadLibraryExA(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    }
    // The engine has no C runtime start-up, so the path is put together by hand.
    char path[MAX_PATH];
    const UINT folderLength = GetSystemDirectoryA(path, MAX_PATH);
    if (folderLength == 0 || folderLength >= MAX_PATH) return nullptr;
    UINT used = folderLength;
    if (path[used - 1] != '\\') path[used++] = '\\';
    for (const char* c = name; *c; ++c) {
        if (used + 1 >= MAX_PATH) return nullptr;
        path[used++] = *c;
    }
    path[used] = '\0';
    return LoadLibraryA(path);
}
