#include "soak/resource_counts.h"

#include <psapi.h>

#include <vector>

namespace soak {

namespace {

// Wine's documented counters are stubs (GetGuiResources gives 0 with error 120,
// GetProcessHandleCount gives 0), so each counter has a second source that counts the
// objects themselves. The system handle list's entries have pointer-sized fields, so one
// declaration serves both bitnesses.
using NtQuerySystemInformationFn = LONG(WINAPI*)(ULONG, void*, ULONG, ULONG*);
using NtQueryInformationProcessFn = LONG(WINAPI*)(HANDLE, ULONG, void*, ULONG, ULONG*);
constexpr ULONG kSystemHandleInformation = 16;
constexpr LONG kStatusInfoLengthMismatch = static_cast<LONG>(0xC0000004);

struct SystemHandleEntry {
    USHORT ownerPid;
    USHORT creatorBackTraceIndex;
    UCHAR objectType;
    UCHAR attributes;
    USHORT value;
    void* object;
    ULONG grantedAccess;
};

struct BasicProcessInformation {
    LONG_PTR exitStatus;
    void* peb;
    ULONG_PTR affinityMask;
    LONG_PTR basePriority;
    ULONG_PTR pid;
    ULONG_PTR parentPid;
};

template <typename Fn>
Fn NtFunction(const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("ntdll.dll"), name)));
}

// Kernel handles held by the process, from the system-wide handle list; -1 when unreadable.
long CountKernelHandles(DWORD pid) {
    static const auto query = NtFunction<NtQuerySystemInformationFn>("NtQuerySystemInformation");
    if (!query) return -1;
    std::vector<unsigned char> buffer(1 << 16);
    for (int attempt = 0; attempt < 8; ++attempt) {
        ULONG needed = 0;
        const LONG status = query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
        if (status == kStatusInfoLengthMismatch) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (status != 0) return -1;
        const ULONG count = *reinterpret_cast<const ULONG*>(buffer.data());
        const auto* entries = reinterpret_cast<const SystemHandleEntry*>(buffer.data() + sizeof(ULONG_PTR));
        long owned = 0;
        for (ULONG i = 0; i < count; ++i) owned += entries[i].ownerPid == static_cast<USHORT>(pid);
        return owned;
    }
    return -1;
}

struct GdiCount {
    long all = -1;
    long brushes = -1;
};

// The address of the process's GDI handle table (PEB->GdiSharedHandleTable); 0 when it
// cannot be read. Wine keeps it in the 64-bit PEB only, also for a 32-bit (WoW64) process,
// whose own PEB holds 0 there: a 32-bit reader asks for the 64-bit PEB.
ULONG64 GdiTableAddress(HANDLE process) {
    constexpr size_t kTableOffsetInPeb64 = 0xF8;
    ULONG64 peb64 = 0;
#ifdef _WIN64
    static const auto query = NtFunction<NtQueryInformationProcessFn>("NtQueryInformationProcess");
    BasicProcessInformation info{};
    ULONG length = 0;
    if (!query || query(process, 0, &info, sizeof(info), &length) != 0) return 0;
    peb64 = reinterpret_cast<ULONG64>(info.peb);
#else
    struct BasicProcessInformation64 {
        LONG exitStatus;
        ULONG pad;
        ULONG64 peb;
        ULONG64 affinityMask, basePriority, pid, parentPid;
    };
    using QueryFn = LONG(WINAPI*)(HANDLE, ULONG, void*, ULONG, ULONG*);
    static const auto query = NtFunction<QueryFn>("NtWow64QueryInformationProcess64");
    BasicProcessInformation64 info{};
    ULONG length = 0;
    if (!query || query(process, 0, &info, sizeof(info), &length) != 0) return 0;
    peb64 = info.peb;
#endif
    ULONG64 table = 0;
    SIZE_T read = 0;
    // A 32-bit reader reaches only the low 4 GB, where Wine keeps both (measured: the 64-bit
    // PEB just below the 32-bit one, the table near 0x870000).
    if (!peb64 || peb64 + kTableOffsetInPeb64 + sizeof(table) > static_cast<ULONG64>(~static_cast<ULONG_PTR>(0)) ||
        !ReadProcessMemory(process, reinterpret_cast<void*>(static_cast<ULONG_PTR>(peb64 + kTableOffsetInPeb64)), &table,
                           sizeof(table), &read)) {
        return 0;
    }
    return table <= static_cast<ULONG64>(~static_cast<ULONG_PTR>(0)) ? table : 0;
}

// Live objects in the process's GDI handle table: 65536 entries of 24 bytes (the same
// layout for both bitnesses under Wine), live when the type byte at offset 14 is set;
// 0x10 is a brush.
GdiCount CountGdiObjects(HANDLE process) {
    GdiCount count;
    constexpr size_t kEntries = 65536, kEntrySize = 24, kTypeOffset = 14;
    constexpr unsigned char kBrushType = 0x10;
    const ULONG64 table = GdiTableAddress(process);
    if (!table) return count;
    std::vector<unsigned char> entries(kEntries * kEntrySize);
    SIZE_T read = 0;
    if (!ReadProcessMemory(process, reinterpret_cast<void*>(static_cast<ULONG_PTR>(table)), entries.data(),
                           entries.size(), &read)) {
        return count;
    }
    count.all = count.brushes = 0;
    for (size_t i = 0; i < kEntries; ++i) {
        const unsigned char type = entries[i * kEntrySize + kTypeOffset];
        count.all += type != 0;
        count.brushes += type == kBrushType;
    }
    return count;
}

// Windows of the process, top-level and child: the USER objects it makes most of.
struct WindowWalk {
    DWORD pid;
    long count;
};

BOOL CALLBACK CountChildWindow(HWND, LPARAM param) {
    ++reinterpret_cast<WindowWalk*>(param)->count;
    return TRUE;
}

BOOL CALLBACK CountTopLevelWindow(HWND window, LPARAM param) {
    auto* walk = reinterpret_cast<WindowWalk*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == walk->pid) {
        ++walk->count;
        EnumChildWindows(window, CountChildWindow, param);
    }
    return TRUE;
}

long CountWindows(DWORD pid) {
    WindowWalk walk{pid, 0};
    EnumWindows(CountTopLevelWindow, reinterpret_cast<LPARAM>(&walk));
    return walk.count;
}

}  // namespace

// The slack. After the warm-up the program holds a fixed set of objects: per tick it
// replaces the swatch brush (one deleted, one made), takes and gives back a screen DC and
// a process snapshot, and rewrites texts in place. Between the baseline and the end it
// runs some 400 ticks at least (ticks came 60-130 ms apart on a loaded 2-core machine), so
// a leak of one object per tick, or per forty ticks, stands above these margins:
// - GDI objects, brushes: a DC or a brush that is in use at the moment of a reading
//   (readings moved between 278 and 282 objects while nothing leaked);
// - windows: none are made or destroyed per tick; 2 for a window the system makes lazily;
// - handles: a snapshot or a wait that is open at the moment of a reading (33 or 34);
// - memory: heap and stack pages that the allocator commits once and keeps, and the
//   working set that the system trims or grows (seen: +4 KB committed, +156 KB working
//   set); 1 MB lies below a leak of 2.5 KB per tick.
const CounterInfo kCounterInfo[kCounters] = {
    {"GDI objects", "gdi", "GetGuiResources(GR_GDIOBJECTS)", "live entries of its GDI handle table", 8},
    {"  of them brushes", "brush", nullptr, "brush entries of its GDI handle table", 4},
    {"USER objects", "user", "GetGuiResources(GR_USEROBJECTS)", "its windows (EnumWindows/EnumChildWindows)", 2},
    {"kernel handles", "handles", "GetProcessHandleCount", "its entries of the system handle list", 4},
    {"working set KB", "wsKB", "GetProcessMemoryInfo WorkingSetSize", nullptr, 1024},
    {"pagefile usage KB", "pfKB", "GetProcessMemoryInfo PagefileUsage", nullptr, 1024},
    {"private bytes KB", "privKB", "GetProcessMemoryInfo PrivateUsage", nullptr, 1024},
};

Reading ReadResources(HANDLE process, DWORD pid) {
    Reading r;
    for (int i = 0; i < kCounters; ++i) r.documented[i] = r.counted[i] = -1, r.documentedError[i] = 0;
    const auto guiResources = [&](Counter c, DWORD which) {
        SetLastError(0);
        r.documented[c] = static_cast<long>(GetGuiResources(process, which));
        r.documentedError[c] = GetLastError();
    };
    guiResources(kGdiObjects, GR_GDIOBJECTS);
    guiResources(kUserObjects, GR_USEROBJECTS);
    DWORD handles = 0;
    SetLastError(0);
    r.documented[kKernelHandles] = GetProcessHandleCount(process, &handles) ? static_cast<long>(handles) : 0;
    r.documentedError[kKernelHandles] = GetLastError();
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof(memory);
    if (GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof(memory))) {
        r.documented[kWorkingSetKb] = static_cast<long>(memory.WorkingSetSize / 1024);
        r.documented[kPagefileKb] = static_cast<long>(memory.PagefileUsage / 1024);
        r.documented[kPrivateKb] = static_cast<long>(memory.PrivateUsage / 1024);
    }
    const GdiCount gdi = CountGdiObjects(process);
    r.counted[kGdiObjects] = gdi.all;
    r.counted[kBrushes] = gdi.brushes;
    r.counted[kUserObjects] = CountWindows(pid);
    r.counted[kKernelHandles] = CountKernelHandles(pid);
    return r;
}

Source SourceOf(const Reading& baseline, Counter c) {
    if (baseline.documented[c] > 0) return Source::Documented;
    if (baseline.counted[c] > 0) return Source::Counted;
    return Source::None;
}

long ValueOf(const Reading& r, Counter c, Source s) {
    return s == Source::Documented ? r.documented[c] : s == Source::Counted ? r.counted[c] : -1;
}

}  // namespace soak
