#include "skin/engine_entries.h"

#include "skin/skin_paths.h"

#include <windows.h>

namespace {

using AttachExEntry = int(WINAPI*)(const char*, const char*);
using SetAeroEntry = int(WINAPI*)(int);

HMODULE g_engine = nullptr;
AttachExEntry g_attachEx = nullptr;
SetAeroEntry g_setAero = nullptr;

// Why the file could not be used, and what the user can do about it.
std::string ReasonFor(EngineFileFault fault) {
    switch (fault) {
    case EngineFileFault::kInUse:
        return "该文件正被其他程序（或本程序的旧版本）占用，无法更新。"
               "请关闭正在运行的 Varnholt 和其他占用该文件的程序，然后重新启动本程序。";
    case EngineFileFault::kNotWritable:
        return "程序所在的文件夹不可写入，无法写出该文件。"
               "请把 Varnholt.exe 复制到一个可以写入的文件夹（例如“文档”中的文件夹）再启动。";
    case EngineFileFault::kDamaged:
        return "该文件已损坏，重新写出后仍不完整（磁盘可能已满）。"
               "请腾出磁盘空间后重新启动本程序，或重新下载本程序。";
    case EngineFileFault::kNone:
        break;
    }
    return "系统拒绝加载该文件。请重新下载本程序后再启动。";
}

[[noreturn]] void StopForEngine(const EngineFile& engine, const char* missingEntry) {
    std::string text;
    if (missingEntry) {
        text = "皮肤引擎 " + engine.path + " 缺少入口 " + missingEntry + "，程序无法继续运行。";
    } else {
        text = "无法加载皮肤引擎 " + engine.path + "：" + ReasonFor(engine.fault) + "\n\n程序无法继续运行。";
    }
    MessageBoxA(nullptr, text.c_str(), "错误", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
    ExitProcess(static_cast<UINT>(-1));
}

// Loads the file at `path` by its full path while `held` keeps it as checked.
HMODULE LoadHeld(const std::string& path, KernelHandle& held) {
    if (!held.valid()) return nullptr;
    HMODULE module = LoadLibraryA(path.c_str());
    // Once mapped, the system itself keeps the file from being written.
    held.reset();
    return module;
}

HMODULE LoadEngine(EngineFile& engine) {
    if (g_engine) return g_engine;
    // No system error box for a file the system refuses: the only message is the program's own.
    const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    g_engine = LoadHeld(engine.path, engine.held);
    if (!g_engine) {
        // The only other place searched is the system folder, where only an administrator
        // can put a file; what is there must be the program's own engine as well.
        const std::string systemFolder = ReadSystemDirectory();
        if (!systemFolder.empty()) {
            const std::string systemCopy = LibraryPathIn(systemFolder);
            KernelHandle held = HoldIfImage(systemCopy, engine.image);
            g_engine = LoadHeld(systemCopy, held);
        }
    }
    SetErrorMode(previousMode);
    return g_engine;
}

template <typename Entry>
Entry ResolveEntry(EngineFile& engine, const char* name) {
    HMODULE module = LoadEngine(engine);
    if (!module) StopForEngine(engine, nullptr);
    FARPROC address = GetProcAddress(module, name);
    if (!address) StopForEngine(engine, name);
    return reinterpret_cast<Entry>(reinterpret_cast<void (*)()>(address));
}

}  // namespace

int CallAttachEx(EngineFile& engine, const char* skinPath, const char* password) {
    if (!g_attachEx) g_attachEx = ResolveEntry<AttachExEntry>(engine, "Veneer_AttachEx");
    return g_attachEx(skinPath, password);
}

int CallSetAero(EngineFile& engine, int on) {
    if (!g_setAero) g_setAero = ResolveEntry<SetAeroEntry>(engine, "Veneer_SetAero");
    return g_setAero(on);
}
