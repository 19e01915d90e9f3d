/*
 * Provides the benchmark's target windows, its child processes, and small reads of windows and the
 * process list. One registered class serves both the target windows made in this process and the
 * one RunTarget shows in a process of its own. ChildProcess owns a child's process handle, and
 * MoveCursorTo and WaitForExit wait through PumpUntil.
 */
#include "bench/windows_processes.h"

#include <cstdlib>
#include <vector>

#include "bench/clock_stats.h"
#include "bench/report.h"

const char kTargetClass[] = "VarnholtBenchTarget";

void RegisterTargetClass() {
    WNDCLASSA wc{};
    // Skipped once the class exists, so repeated calls create only one brush.
    if (GetClassInfoA(GetModuleHandleA(nullptr), kTargetClass, &wc)) return;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = CreateSolidBrush(kTargetColor);  // lives as long as the class
    wc.lpszClassName = kTargetClass;
    RegisterClassA(&wc);
}

POINT CentreOf(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

HWND CreateTargetWindow(const RECT& r, const char* title) {
    RegisterTargetClass();
    HWND w = CreateWindowExA(WS_EX_TOPMOST, kTargetClass, title, WS_POPUP | WS_VISIBLE, r.left, r.top,
                             r.right - r.left, r.bottom - r.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (w) UpdateWindow(w);
    return w;
}

int RunTarget(char** argv) {
    // argv[2] to argv[5] are X, Y, width and height, and right and bottom are derived from them,
    // so 100 50 300 200 gives the rect from 100,50 to 400,250.
    const RECT r{std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[2]) + std::atoi(argv[4]),
                 std::atoi(argv[3]) + std::atoi(argv[5])};
    HWND w = CreateTargetWindow(r, argv[6]);
    if (!w) return 3;
    // A thread timer with no window posts WM_TIMER with a null hwnd, which the loop below takes as
    // the end of the longest run.
    SetTimer(nullptr, 0, kLongestRunS * 1000, nullptr);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER && msg.hwnd == nullptr) break;
        if (msg.hwnd == w && msg.message == WM_APP) break;
        DispatchMessageA(&msg);
        if (!IsWindow(w)) break;
    }
    return 0;
}

bool MoveCursorTo(POINT target) {
    // Wine can report the old position again some 10 ms after the new one, for about 100 ms;
    // the position counts as taken when it has been read back unchanged for 300 ms.
    for (int attempt = 0; attempt < 3; ++attempt) {
        SetCursorPos(target.x, target.y);
        // Reset to -1 on any differing read, so the 300 ms count restarts after each stale report.
        double steadySince = -1;
        const bool steady = PumpUntil(
            [&] {
                POINT p{};
                GetCursorPos(&p);
                if (p.x != target.x || p.y != target.y) {
                    steadySince = -1;
                    return false;
                }
                if (steadySince < 0) steadySince = NowUs();
                return NowUs() - steadySince >= 300e3;
            },
            2000);
        // Each of the three attempts sets the position again and waits up to 2000 ms for it to
        // hold.
        if (steady) return true;
    }
    return false;
}

std::string PathOfThisProgram() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return path;
}

std::string FolderOfThisProgram() {
    const std::string path = PathOfThisProgram();
    // Keeps the trailing backslash; with no backslash, npos + 1 wraps to 0 and the result is
    // empty.
    return path.substr(0, path.find_last_of('\\') + 1);
}

ChildProcess::ChildProcess(const std::string& exe, const std::string& arguments) {
    std::string command = "\"" + exe + "\" " + arguments;
    // CreateProcessA takes a writable command line, so the string is copied into a buffer.
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    STARTUPINFOA si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION info{};
    if (CreateProcessA(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &info)) {
        process_ = KernelHandle(info.hProcess);
        CloseHandle(info.hThread);
        pid_ = info.dwProcessId;
    }
}

ChildProcess::~ChildProcess() {
    // Only a child that is still running, where a 0 ms wait times out, is terminated, and then
    // waited for up to 5 s.
    if (process_.valid() && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_.get(), 1);
        WaitForSingleObject(process_.get(), 5000);
    }
}

bool ChildProcess::WaitForExit(DWORD timeoutMs) const {
    return PumpUntil([&] { return WaitForSingleObject(process_.get(), 0) == WAIT_OBJECT_0; }, timeoutMs);
}

HWND ShownWindowOf(DWORD pid, const char* className, const char* title) {
    HWND w = FindWindowA(className, title);
    if (!w || !IsWindowVisible(w)) return nullptr;
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    // FindWindowA returns one match; when that match belongs to another process the result is
    // nullptr, with no search for more.
    return owner == pid ? w : nullptr;
}

std::string TextOf(HWND window) {
    char buffer[512] = {};
    DWORD_PTR copied = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof(buffer), reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 1000,
                        &copied);
    buffer[sizeof(buffer) - 1] = '\0';
    return buffer;
}

// The handle is truncated to 32 bits and read as signed: handle 0x00010234 prints 66100.
std::string HandleText(HWND window) { return Decimal(static_cast<int>(reinterpret_cast<INT_PTR>(window))); }

int WalkSnapshot(DWORD flags) {
    KernelHandle snapshot(CreateToolhelp32Snapshot(flags, 0));
    if (!snapshot.valid()) return 0;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    int count = 0;
    for (BOOL ok = Process32First(snapshot.get(), &entry); ok; ok = Process32Next(snapshot.get(), &entry)) ++count;
    return count;
}

std::string WineVersion() {
    using WineVersionFn = const char*(CDECL*)();
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    // wine_get_version is a Wine export; where ntdll lacks it, GetProcAddress gives null and the
    // version is empty.
    const auto version = ntdll ? reinterpret_cast<WineVersionFn>(
                                     reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_version")))
                               : nullptr;
    return version ? version() : "";
}
