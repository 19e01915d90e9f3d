#include "skin/engine_entries.h"

#include "skin/skin_paths.h"

#include <windows.h>

namespace {

using AttachExEntry = int(WINAPI*)(const char*, const char*);
using SetAeroEntry = int(WINAPI*)(int);

AttachExEntry g_attachEx = nullptr;
SetAeroEntry g_setAero = nullptr;

[[noreturn]] void StopForEngine(const char* missingEntry) {
    std::string text;
    if (missingEntry) {
        text = std::string("皮肤引擎 ") + kEngineLibraryName + " 缺少入口 " + missingEntry + "，程序无法继续运行。";
    } else {
        text = std::string("无法加载皮肤引擎 ") + kEngineLibraryName + "，程序无法继续运行。";
    }
    MessageBoxA(nullptr, text.c_str(), "错误", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
    ExitProcess(static_cast<UINT>(-1));
}

HMODULE LoadEngine(const std::string& libraryPath) {
    // No system error box for a damaged file: the only message is the program's own.
    const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE engine = LoadLibraryA(libraryPath.c_str());
    if (!engine) engine = LoadLibraryA(kEngineLibraryName);
    SetErrorMode(previousMode);
    return engine;
}

template <typename Entry>
Entry ResolveEntry(const std::string& libraryPath, const char* name) {
    HMODULE engine = LoadEngine(libraryPath);
    if (!engine) StopForEngine(nullptr);
    FARPROC address = GetProcAddress(engine, name);
    if (!address) StopForEngine(name);
    return reinterpret_cast<Entry>(reinterpret_cast<void (*)()>(address));
}

}  // namespace

int CallAttachEx(const std::string& libraryPath, const char* skinPath, const char* password) {
    if (!g_attachEx) g_attachEx = ResolveEntry<AttachExEntry>(libraryPath, "Veneer_AttachEx");
    return g_attachEx(skinPath, password);
}

int CallSetAero(const std::string& libraryPath, int on) {
    if (!g_setAero) g_setAero = ResolveEntry<SetAeroEntry>(libraryPath, "Veneer_SetAero");
    return g_setAero(on);
}
