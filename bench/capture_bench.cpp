// Capture benchmark. Times the program's own capture tick and each of its parts in this
// process, the system calls they rest on made bare, and the built program as a process of
// its own (CPU share while capturing, time to a shown main window). Prints a plain-text
// table and asserts nothing.
//
//   capture_bench [--marks] [PROGRAM] PROGRAM: the built Varnholt.exe; by default
//                                     program\Varnholt.exe beside this file. --marks prints
//                                     a line "#mark NAME" where the program's idle and
//                                     capture windows begin and end, so that a script can
//                                     sample the processes around it at the same moments
//   capture_bench --target X Y W H T  shows a target window titled T in a process of its
//                                     own (the benchmark starts itself this way)
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/capture.h"
#include "app/form.h"
#include "app/keyboard.h"
#include "app/main_window.h"
#include "common/raii.h"
#include "input/message_loop.h"
#include "inspect/probes.h"
#include "inspect/process_lookup.h"

namespace {

constexpr int kSamples = 2000;       // timed calls per row
constexpr int kWarmUpCalls = 50;     // untimed calls before them
constexpr DWORD kCaptureRunMs = 10000;
constexpr int kStartRuns = 5;
constexpr DWORD kWatchdogS = 900;

constexpr char kTargetClass[] = "VarnholtBenchTarget";
constexpr char kOwnTitle[] = "Bench target";
constexpr char kOtherTitle[] = "Bench target 2";
constexpr COLORREF kTargetColor = RGB(10, 200, 30);
constexpr RECT kOwnRect{100, 100, 400, 300};    // clear of the centred main window
constexpr RECT kOtherRect{100, 400, 400, 600};

POINT CentreOf(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// ---- clock and statistics -----------------------------------------------------------

double NowUs() {
    static const double ticksPerUs = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart) / 1e6;
    }();
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) / ticksPerUs;
}

struct Stats {
    double median = 0;
    double p99 = 0;
    bool valid = false;
};

// Nearest-rank percentile of sorted samples.
double Percentile(const std::vector<double>& sorted, double p) {
    size_t rank = static_cast<size_t>(std::ceil(p * static_cast<double>(sorted.size())));
    if (rank < 1) rank = 1;
    return sorted[std::min(rank, sorted.size()) - 1];
}

Stats StatsOf(std::vector<double> samples) {
    if (samples.empty()) return Stats{};
    std::sort(samples.begin(), samples.end());
    return Stats{Percentile(samples, 0.5), Percentile(samples, 0.99), true};
}

// What the benchmark is doing, on standard error, so that a slow step can be told apart
// from a stuck one.
void Progress(const char* what) {
    std::fprintf(stderr, "capture_bench: %s\n", what);
    std::fflush(stderr);
}

// ---- message pumps --------------------------------------------------------------------

// Dispatches what is queued, the way the program's loops do, for at most a second (a queue
// that never runs dry cannot hold the caller). A WM_QUIT (the main window posts one when it
// goes) is dropped: the benchmark goes on.
void PumpPending() {
    const double end = NowUs() + 1e6;
    MSG msg;
    while (NowUs() < end && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message != WM_QUIT) DispatchLoopMessage(msg);
    }
}

bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    const double deadline = NowUs() + timeoutMs * 1000.0;
    for (;;) {
        PumpPending();
        if (condition()) return true;
        const double leftMs = (deadline - NowUs()) / 1000.0;
        if (leftMs <= 0) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, leftMs < 5 ? static_cast<DWORD>(leftMs) + 1 : 5, QS_ALLINPUT);
    }
}

void PumpFor(DWORD ms) {
    PumpUntil([] { return false; }, ms);
}

enum class Between { Nothing, Repaint };

// Times `body` once per sample. For a body that writes into the main window, Repaint
// dispatches what is queued (the repaints) before each call, so that every call starts from
// the state a timer tick would find; that costs far more than the calls themselves, so the
// probes, which invalidate nothing, are timed back to back.
Stats TimeEach(const std::function<void()>& body, Between between = Between::Nothing) {
    for (int i = 0; i < kWarmUpCalls; ++i) {
        if (between == Between::Repaint) PumpPending();
        body();
    }
    std::vector<double> samples;
    samples.reserve(kSamples);
    for (int i = 0; i < kSamples; ++i) {
        if (between == Between::Repaint) PumpPending();
        const double t0 = NowUs();
        body();
        samples.push_back(NowUs() - t0);
    }
    PumpPending();
    return StatsOf(std::move(samples));
}

// ---- windows and processes ------------------------------------------------------------

void RegisterTargetClass() {
    WNDCLASSA wc{};
    if (GetClassInfoA(GetModuleHandleA(nullptr), kTargetClass, &wc)) return;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = CreateSolidBrush(kTargetColor);  // lives as long as the class
    wc.lpszClassName = kTargetClass;
    RegisterClassA(&wc);
}

HWND CreateTargetWindow(const RECT& r, const char* title) {
    RegisterTargetClass();
    HWND w = CreateWindowExA(WS_EX_TOPMOST, kTargetClass, title, WS_POPUP | WS_VISIBLE, r.left, r.top,
                             r.right - r.left, r.bottom - r.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (w) UpdateWindow(w);
    return w;
}

// Puts the cursor at a point and waits until the system reports it there steadily (Wine
// can report the old position for a while after SetCursorPos).
bool MoveCursorTo(POINT target) {
    SetCursorPos(target.x, target.y);
    int steady = 0;
    return PumpUntil(
        [&] {
            POINT p{};
            GetCursorPos(&p);
            steady = (p.x == target.x && p.y == target.y) ? steady + 1 : 0;
            if (steady == 1) Sleep(20);
            return steady >= 2;
        },
        1500);
}

std::string FolderOfThisProgram() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s(path);
    return s.substr(0, s.find_last_of('\\') + 1);
}

std::string PathOfThisProgram() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return path;
}

// A second process, ended (closed, then terminated) with the object.
class ChildProcess {
public:
    ChildProcess(const std::string& exe, const std::string& arguments) {
        std::string command = "\"" + exe + "\" " + arguments;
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
    ~ChildProcess() {
        if (process_.valid() && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
            TerminateProcess(process_.get(), 1);
            WaitForSingleObject(process_.get(), 5000);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return process_.valid(); }
    DWORD pid() const { return pid_; }
    HANDLE handle() const { return process_.get(); }
    // Waits, pumping, for the process to end; true when it ended in time.
    bool WaitForExit(DWORD timeoutMs) const {
        return PumpUntil([&] { return WaitForSingleObject(process_.get(), 0) == WAIT_OBJECT_0; }, timeoutMs);
    }

private:
    KernelHandle process_;
    DWORD pid_ = 0;
};

// A visible top-level window of that class and title belonging to the process; nullptr
// when there is none (yet).
HWND ShownWindowOf(DWORD pid, const char* className, const char* title) {
    HWND w = FindWindowA(className, title);
    if (!w || !IsWindowVisible(w)) return nullptr;
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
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

// A control of another process's main window, by the id its layout row gives it.
HWND ControlOf(HWND mainWindow, const char* name) {
    for (size_t i = 0; i < kMainWindowLayout.rowCount; ++i) {
        if (std::strcmp(kMainWindowLayout.rows[i].name, name) == 0) {
            return GetDlgItem(mainWindow, kFirstControlId + static_cast<int>(i));
        }
    }
    return nullptr;
}

std::string Decimal(int value) {
    char text[16];
    wsprintfA(text, "%d", value);
    return text;
}

std::string HandleText(HWND w) { return Decimal(static_cast<int>(reinterpret_cast<INT_PTR>(w))); }

double FileTimeMs(const FILETIME& t) {
    ULARGE_INTEGER u;
    u.LowPart = t.dwLowDateTime;
    u.HighPart = t.dwHighDateTime;
    return static_cast<double>(u.QuadPart) / 10000.0;
}

// Kernel + user time of a process so far, in milliseconds.
double CpuMsOf(HANDLE process) {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
    return FileTimeMs(kernel) + FileTimeMs(user);
}

// The head of one entry of the system's process list (NtQuerySystemInformation, class
// SystemProcessInformation), declared here because SDK headers disagree on its fields.
struct ProcessListEntry {
    ULONG nextEntryOffset;
    ULONG numberOfThreads;
    LARGE_INTEGER workingSetPrivateSize;
    ULONG hardFaultCount;
    ULONG numberOfThreadsHighWatermark;
    ULONGLONG cycleTime;
    LARGE_INTEGER createTime;
    LARGE_INTEGER userTime;
    LARGE_INTEGER kernelTime;
    struct {
        USHORT length;
        USHORT maximumLength;
        PWSTR buffer;
    } imageName;
    LONG basePriority;
    HANDLE uniqueProcessId;
};

// Kernel + user time of a process from the system's process list, in milliseconds; -1 when
// the list cannot be read or does not hold the process. Unlike GetProcessTimes under Wine 8
// (which answers for another process with the caller's own times), this is right there too.
double ListedCpuMsOf(DWORD pid) {
    using QueryFn = LONG(WINAPI*)(ULONG, void*, ULONG, ULONG*);
    constexpr ULONG kSystemProcessInformation = 5;
    constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004);
    static const auto query = reinterpret_cast<QueryFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
    if (!query) return -1;
    std::vector<ULONGLONG> buffer(1 << 15);  // 8-byte aligned
    for (int attempt = 0; attempt < 4; ++attempt) {
        ULONG needed = 0;
        const ULONG size = static_cast<ULONG>(buffer.size() * sizeof(ULONGLONG));
        const LONG status = query(kSystemProcessInformation, buffer.data(), size, &needed);
        if (status == kInfoLengthMismatch) {
            buffer.resize(needed / sizeof(ULONGLONG) * 2 + 1024);
            continue;
        }
        if (status < 0) return -1;
        const char* at = reinterpret_cast<const char*>(buffer.data());
        for (;;) {
            const auto* entry = reinterpret_cast<const ProcessListEntry*>(at);
            if (static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(entry->uniqueProcessId)) == pid) {
                return static_cast<double>(entry->userTime.QuadPart + entry->kernelTime.QuadPart) / 10000.0;
            }
            if (entry->nextEntryOffset == 0) return -1;
            at += entry->nextEntryOffset;
        }
    }
    return -1;
}

bool RunningUnderWine() {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// Busy and total time of all processors so far, in milliseconds; false when unknown.
bool SystemTimesMs(double& busy, double& total) {
    FILETIME idle, kernel, user;
    if (!GetSystemTimes(&idle, &kernel, &user)) return false;
    total = FileTimeMs(kernel) + FileTimeMs(user);  // kernel time includes idle time
    busy = total - FileTimeMs(idle);
    return total > 0;
}

// ---- output ---------------------------------------------------------------------------

constexpr int kLabelWidth = 62;

void PrintHeading(const char* title) { std::printf("\n%s\n", title); }

void PrintColumnsHeader(const char* first, const char* second) {
    if (second) std::printf("  %-*s %21s %21s\n", kLabelWidth, "", first, second);
    std::printf("  %-*s %10s %10s", kLabelWidth, "microseconds per call", "median", "p99");
    if (second) std::printf(" %10s %10s", "median", "p99");
    std::printf("\n");
}

void PrintStats(const Stats& s) {
    if (s.valid) {
        std::printf(" %10.1f %10.1f", s.median, s.p99);
    } else {
        std::printf(" %10s %10s", "-", "-");
    }
}

void PrintRow(const std::string& label, const Stats& own, const Stats* other = nullptr) {
    std::printf("  %-*s", kLabelWidth, label.c_str());
    PrintStats(own);
    if (other) PrintStats(*other);
    std::printf("\n");
}

void PrintLine(const std::string& label, const std::string& value) {
    std::printf("  %-*s %s\n", kLabelWidth, label.c_str(), value.c_str());
}

std::string Format(const char* format, double a) {
    char text[128];
    std::snprintf(text, sizeof(text), format, a);
    return text;
}

// ---- machine --------------------------------------------------------------------------

std::string RegistryText(HKEY root, const char* key, const char* value) {
    char data[256] = {};
    DWORD size = sizeof(data) - 1;
    DWORD type = 0;
    HKEY h;
    if (RegOpenKeyExA(root, key, 0, KEY_READ, &h) != ERROR_SUCCESS) return std::string();
    std::string result;
    if (RegQueryValueExA(h, value, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) == ERROR_SUCCESS) {
        if (type == REG_SZ) result = data;
        if (type == REG_DWORD && size == sizeof(DWORD)) {
            DWORD n;
            std::memcpy(&n, data, sizeof(n));
            result = Decimal(static_cast<int>(n));
        }
    }
    RegCloseKey(h);
    return result;
}

int CountProcesses() {
    ProcessTable table;
    return SnapshotProcesses(table);
}

void PrintMachine() {
    PrintHeading("Machine (as the Win32 side sees it)");
    SYSTEM_INFO si{};
    GetNativeSystemInfo(&si);
    const char* arch = si.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64   ? "x86_64"
                       : si.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_INTEL ? "x86"
                                                                                   : "other";
    char line[160];
    std::snprintf(line, sizeof(line), "%s, %lu logical processors, level %u, revision 0x%04x", arch,
                  static_cast<unsigned long>(si.dwNumberOfProcessors), si.wProcessorLevel, si.wProcessorRevision);
    PrintLine("GetNativeSystemInfo", line);
    const char* cpuKey = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
    std::string name = RegistryText(HKEY_LOCAL_MACHINE, cpuKey, "ProcessorNameString");
    const std::string mhz = RegistryText(HKEY_LOCAL_MACHINE, cpuKey, "~MHz");
    if (name.empty()) name = RegistryText(HKEY_LOCAL_MACHINE, cpuKey, "Identifier");
    PrintLine("registry: processor", (name.empty() ? std::string("(not given)") : name) +
                                         (mhz.empty() ? std::string() : ", ~" + mhz + " MHz"));
    using WineVersionFn = const char*(CDECL*)();
    if (HMODULE ntdll = GetModuleHandleA("ntdll.dll")) {
        if (auto wineVersion = reinterpret_cast<WineVersionFn>(
                reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_version")))) {
            PrintLine("Wine", wineVersion());
        }
    }
    HDC screen = GetDC(nullptr);
    std::snprintf(line, sizeof(line), "%dx%d, %d bits per pixel", GetSystemMetrics(SM_CXSCREEN),
                  GetSystemMetrics(SM_CYSCREEN), GetDeviceCaps(screen, BITSPIXEL));
    ReleaseDC(nullptr, screen);
    PrintLine("screen", line);
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    PrintLine("QueryPerformanceFrequency", Format("%.0f Hz", static_cast<double>(f.QuadPart)));
    PrintLine("processes in a snapshot", Decimal(CountProcesses()));
}

// ---- in-process measurements ----------------------------------------------------------

// What the tick wrote over a target, compared with what it should have written.
bool TickReadsTarget(HWND target, const char* title) {
    CaptureTick();
    PumpFor(30);
    const std::string want[][2] = {
        {"句柄编辑框", HandleText(target)},
        {"类名编辑框", kTargetClass},
        {"标题编辑框", title},
        {"进程编辑框", "capture_bench.exe"},
        {"R编辑框", "10"},
        {"G编辑框", "200"},
        {"B编辑框", "30"},
    };
    bool ok = true;
    for (const auto& w : want) {
        if (TextOf(MainWindowControl(w[0])) != w[1]) ok = false;
    }
    return ok;
}

// The texts and the colour a tick writes, so that the writes can be timed on their own.
struct TickTexts {
    std::string handle, className, title, x, y, process, r, g, b, colorValue, width, height;
    COLORREF color = 0;
};

TickTexts TextsOfOneReading() {
    TickTexts t;
    t.handle = HandleText(WindowUnderCursor());
    t.className = ReadClassName(WindowUnderCursor());
    t.title = ReadWindowTitle(WindowUnderCursor());
    t.x = Decimal(ReadCursorX());
    t.y = Decimal(ReadCursorY());
    t.process = ProcessNameOfWindow(WindowUnderCursor());
    const ScreenColor c = ReadScreenColor();
    t.r = Decimal(c.red);
    t.g = Decimal(c.green);
    t.b = Decimal(c.blue);
    const int value = c.red + c.green * 256 + c.blue * 65536;
    t.colorValue = Decimal(value);
    t.color = static_cast<COLORREF>(value);
    const ClientSize size = ReadClientSize(WindowUnderCursor());
    t.width = "宽：" + Decimal(size.width);
    t.height = "高：" + Decimal(size.height);
    return t;
}

void WriteAsTheTickDoes(const TickTexts& t) {
    SetWindowTextA(MainWindowControl("句柄编辑框"), t.handle.c_str());
    SetWindowTextA(MainWindowControl("类名编辑框"), t.className.c_str());
    SetWindowTextA(MainWindowControl("标题编辑框"), t.title.c_str());
    SetWindowTextA(MainWindowControl("X编辑框"), t.x.c_str());
    SetWindowTextA(MainWindowControl("Y编辑框"), t.y.c_str());
    SetWindowTextA(MainWindowControl("进程编辑框"), t.process.c_str());
    SetWindowTextA(MainWindowControl("R编辑框"), t.r.c_str());
    SetWindowTextA(MainWindowControl("G编辑框"), t.g.c_str());
    SetWindowTextA(MainWindowControl("B编辑框"), t.b.c_str());
    SetWindowTextA(MainWindowControl("颜色值编辑框"), t.colorValue.c_str());
    SetSwatchColor(MainWindowControl("图片框1"), t.color);
    SetLabelCaption(MainWindowControl("宽标签"), t.width.c_str());
    SetLabelCaption(MainWindowControl("高标签"), t.height.c_str());
}

constexpr const char* kWrittenControls[] = {"句柄编辑框", "类名编辑框", "标题编辑框", "X编辑框", "Y编辑框",
                                            "进程编辑框", "R编辑框",   "G编辑框",   "B编辑框", "颜色值编辑框",
                                            "图片框1",    "宽标签",    "高标签"};

// The same thirteen writes with no code of ours: handles looked up once, the system calls
// the control writes come down to (text, repaint request, a new brush for the swatch).
struct BareWriter {
    HWND controls[13] = {};
    GdiObject<HBRUSH> brush;

    BareWriter() {
        for (int i = 0; i < 13; ++i) controls[i] = MainWindowControl(kWrittenControls[i]);
    }
    void Write(const TickTexts& t) {
        const std::string* texts[] = {&t.handle, &t.className, &t.title, &t.x, &t.y,
                                      &t.process, &t.r, &t.g, &t.b, &t.colorValue};
        for (int i = 0; i < 10; ++i) SetWindowTextA(controls[i], texts[i]->c_str());
        brush.reset(CreateSolidBrush(t.color));
        InvalidateRect(controls[10], nullptr, FALSE);
        SetWindowTextA(controls[11], t.width.c_str());
        InvalidateRect(controls[11], nullptr, FALSE);
        SetWindowTextA(controls[12], t.height.c_str());
        InvalidateRect(controls[12], nullptr, FALSE);
    }
};

// The process list walked the way our lookup walks it, with the given snapshot flags.
int WalkSnapshot(DWORD flags) {
    KernelHandle snapshot(CreateToolhelp32Snapshot(flags, 0));
    if (!snapshot.valid()) return 0;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    int count = 0;
    for (BOOL ok = Process32First(snapshot.get(), &entry); ok; ok = Process32Next(snapshot.get(), &entry)) ++count;
    return count;
}

// One column of sections 1, 2 and 4: everything timed with the cursor over one target.
struct Column {
    bool valid = false;
    Stats tick, repaint;
    Stats underCursor1, underCursor5, className, title, cursorXY, process, color, clientSize, writes, lookups;
    Stats bareCursor, bareFromPoint, bareClassName, bareTitle, bareProcess, barePixel, bareClientRect, bareWrites;
    double partsSum = 0, bareSum = 0;
};

Column MeasureOver(HWND target, const RECT& rect, const char* title) {
    Column c;
    Progress((std::string("timing the tick and its parts over \"") + title + "\"").c_str());
    if (!target || !MoveCursorTo(CentreOf(rect))) return c;
    PumpFor(50);
    if (!TickReadsTarget(target, title)) {
        std::printf("note: the tick does not read the target \"%s\"; its column is left out\n", title);
        return c;
    }
    HWND main = MainWindow();

    {
        // Each tick, and then the repaint of what it invalidated, which the message loop
        // does after it and which is not part of the tick.
        std::vector<double> ticks, repaints;
        for (int i = 0; i < kWarmUpCalls + kSamples; ++i) {
            PumpPending();
            const double t0 = NowUs();
            CaptureTick();
            const double t1 = NowUs();
            RedrawWindow(main, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
            const double t2 = NowUs();
            if (i < kWarmUpCalls) continue;
            ticks.push_back(t1 - t0);
            repaints.push_back(t2 - t1);
        }
        c.tick = StatsOf(std::move(ticks));
        c.repaint = StatsOf(std::move(repaints));
    }

    HWND w = WindowUnderCursor();
    c.underCursor1 = TimeEach([] { (void)WindowUnderCursor(); });
    c.underCursor5 = TimeEach([] {
        for (int i = 0; i < 5; ++i) (void)WindowUnderCursor();
    });
    c.className = TimeEach([w] { (void)ReadClassName(w); });
    c.title = TimeEach([w] { (void)ReadWindowTitle(w); });
    c.cursorXY = TimeEach([] {
        (void)ReadCursorX();
        (void)ReadCursorY();
    });
    c.process = TimeEach([w] { (void)ProcessNameOfWindow(w); });
    c.color = TimeEach([] { (void)ReadScreenColor(); });
    c.clientSize = TimeEach([w] { (void)ReadClientSize(w); });
    const TickTexts texts = TextsOfOneReading();
    c.writes = TimeEach([&texts] { WriteAsTheTickDoes(texts); }, Between::Repaint);
    c.lookups = TimeEach([] {
        for (const char* name : kWrittenControls) (void)MainWindowControl(name);
    });
    c.partsSum = c.underCursor5.median + c.className.median + c.title.median + c.cursorXY.median +
                 c.process.median + c.color.median + c.clientSize.median + c.writes.median;

    c.bareCursor = TimeEach([] {
        POINT p;
        GetCursorPos(&p);
    });
    c.bareFromPoint = TimeEach([] {
        POINT p;
        GetCursorPos(&p);
        HWND under = WindowFromPoint(p);
        RECT r;
        GetWindowRect(under, &r);
        (void)GetParent(under);
    });
    c.bareClassName = TimeEach([w] {
        char buffer[256];
        GetClassNameA(w, buffer, 255);
    });
    c.bareTitle = TimeEach([w] {
        char buffer[256];
        DWORD_PTR result = 0;
        (void)IsWindow(w);
        SendMessageTimeoutW(w, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 100, &result);
        SendMessageTimeoutA(w, WM_GETTEXT, sizeof(buffer), reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 100,
                            &result);
    });
    c.bareProcess = TimeEach([w] {
        DWORD pid = 0;
        (void)GetParent(w);
        GetWindowThreadProcessId(w, &pid);
        (void)WalkSnapshot(TH32CS_SNAPPROCESS);
    });
    c.barePixel = TimeEach([] {
        HDC screen = GetDC(nullptr);
        POINT p;
        GetCursorPos(&p);
        (void)GetPixel(screen, p.x, p.y);
        ReleaseDC(nullptr, screen);
    });
    c.bareClientRect = TimeEach([w] {
        RECT r;
        GetClientRect(w, &r);
    });
    BareWriter writer;
    c.bareWrites = TimeEach([&] { writer.Write(texts); }, Between::Repaint);
    // The tick's system calls: five window-under-cursor groups, the class name, the title,
    // two more cursor reads, the process lookup, the pixel, the client size, the writes.
    c.bareSum = 5 * c.bareFromPoint.median + c.bareClassName.median + c.bareTitle.median +
                2 * c.bareCursor.median + c.bareProcess.median + c.barePixel.median + c.bareClientRect.median +
                c.bareWrites.median;

    POINT p{};
    GetCursorPos(&p);
    const POINT centre = CentreOf(rect);
    if (p.x != centre.x || p.y != centre.y) {
        std::printf("note: the cursor moved while the column over \"%s\" was timed\n", title);
    }
    c.valid = true;
    return c;
}

// Rows of the two target columns (own window, another process) side by side; a column
// that could not be measured prints zeros.
struct TwoColumns {
    const Column& own;
    const Column& other;

    void Heading(const char* heading) const {
        PrintHeading(heading);
        PrintColumnsHeader("own window", "another process");
    }
    void Row(const char* label, Stats Column::*field) const {
        const Stats none;
        PrintRow(label, own.valid ? own.*field : none, other.valid ? &(other.*field) : &none);
    }
    void Sum(const char* label, double Column::*field) const {
        std::printf("  %-*s %10.1f %10s %10.1f %10s\n", kLabelWidth, label, own.valid ? own.*field : 0.0, "",
                    other.valid ? other.*field : 0.0, "");
    }
};

void PrintInProcess(const Column& own, const Column& other) {
    const TwoColumns columns{own, other};

    char heading[160];
    std::snprintf(heading, sizeof(heading), "1. One capture tick, cursor over a target window (%d ticks each)",
                  kSamples);
    columns.Heading(heading);
    columns.Row("CaptureTick", &Column::tick);
    columns.Row("repaint that follows a tick (not in the tick)", &Column::repaint);

    columns.Heading("2. The parts of the tick, each on its own");
    columns.Row("WindowUnderCursor, one call", &Column::underCursor1);
    columns.Row("WindowUnderCursor x5 (as the tick calls it)", &Column::underCursor5);
    columns.Row("ReadClassName", &Column::className);
    columns.Row("ReadWindowTitle", &Column::title);
    columns.Row("ReadCursorX + ReadCursorY", &Column::cursorXY);
    columns.Row("ProcessNameOfWindow (with its process snapshot)", &Column::process);
    columns.Row("ReadScreenColor (pixel read)", &Column::color);
    columns.Row("ReadClientSize", &Column::clientSize);
    columns.Row("13 control writes (10 edit boxes, 2 labels, swatch)", &Column::writes);
    columns.Row("  of which: 13 control look-ups by name", &Column::lookups);
    columns.Sum("sum of the parts' medians", &Column::partsSum);
}

void PrintBare(const Column& own, const Column& other) {
    const TwoColumns columns{own, other};

    columns.Heading("4. The same system calls made bare, with no code of ours around them");
    columns.Row("GetCursorPos", &Column::bareCursor);
    columns.Row("GetCursorPos + WindowFromPoint + GetWindowRect + GetParent", &Column::bareFromPoint);
    columns.Row("GetClassNameA", &Column::bareClassName);
    columns.Row("IsWindow + SendMessageTimeoutW/A WM_GETTEXTLENGTH/WM_GETTEXT", &Column::bareTitle);
    columns.Row("GetParent + GetWindowThreadProcessId + snapshot + walk", &Column::bareProcess);
    columns.Row("GetDC(NULL) + GetCursorPos + GetPixel + ReleaseDC", &Column::barePixel);
    columns.Row("GetClientRect", &Column::bareClientRect);
    columns.Row("13 writes: 12 SetWindowTextA, 3 InvalidateRect, 1 brush", &Column::bareWrites);
    columns.Sum("bare equivalent of one tick (sum of medians)", &Column::bareSum);
    std::printf("  %-*s %10.2f %10s %10.2f\n", kLabelWidth, "tick median / bare sum (our overhead)",
                own.valid && own.bareSum > 0 ? own.tick.median / own.bareSum : 0.0, "",
                other.valid && other.bareSum > 0 ? other.tick.median / other.bareSum : 0.0);
}

void PrintSnapshots() {
    PrintHeading("3. The process snapshot (CreateToolhelp32Snapshot + Process32First/Next walk)");
    PrintColumnsHeader("", nullptr);
    const Stats processes = TimeEach([] { (void)WalkSnapshot(TH32CS_SNAPPROCESS); });
    const Stats all = TimeEach([] { (void)WalkSnapshot(TH32CS_SNAPALL); });
    ProcessTable table;
    const Stats ours = TimeEach([&table] { (void)SnapshotProcesses(table); });
    PrintRow("TH32CS_SNAPPROCESS (what our lookup takes)", processes);
    PrintRow("TH32CS_SNAPALL (processes, threads, heaps, modules)", all);
    PrintRow("SnapshotProcesses (SNAPPROCESS, rows copied to the table)", ours);
    if (processes.valid && all.valid && processes.median > 0) {
        PrintLine("SNAPALL / SNAPPROCESS (medians)", Format("%.2f", all.median / processes.median));
    }
    PrintLine("processes walked", Decimal(WalkSnapshot(TH32CS_SNAPPROCESS)));
}

// A message sent to a window of this thread, and a text written into a plain edit box of
// this thread: what any message hook on the thread adds to every send. After start-up also
// a message to the main window itself, whose frame the skin engine draws: it goes through
// the engine's window procedure before the program's.
struct ThreadSends {
    Stats sendNull, setText, sendNullToMain;
};

ThreadSends MeasureThreadSends() {
    ThreadSends t;
    RegisterTargetClass();
    HWND host = CreateWindowExA(0, kTargetClass, "", WS_POPUP, 0, 0, 200, 50, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    HWND edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 24, host, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    if (!host || !edit) return t;
    t.sendNull = TimeEach([host] { SendMessageA(host, WM_NULL, 0, 0); });
    t.setText = TimeEach([edit] { SetWindowTextA(edit, "16777215"); });
    if (HWND main = MainWindow()) t.sendNullToMain = TimeEach([main] { SendMessageA(main, WM_NULL, 0, 0); });
    DestroyWindow(host);
    return t;
}

void PrintThreadSends(const ThreadSends& before, const ThreadSends& after) {
    PrintHeading("7. Sends within this thread, before start-up and after it (the skin engine follows the thread)");
    PrintColumnsHeader("before start-up", "after start-up");
    PrintRow("SendMessageA WM_NULL to a hidden window of this thread", before.sendNull, &after.sendNull);
    PrintRow("SetWindowTextA into a plain EDIT of a hidden window", before.setText, &after.setText);
    PrintRow("SendMessageA WM_NULL to the main window (skinned frame)", Stats{}, &after.sendNullToMain);
}

// Ends the in-process program: hotkeys given back, windows gone, so that the built program
// started next can register Alt+F1 and Alt+F2 and is the only "Quillmar" window.
void EndInProcessProgram() {
    HWND main = MainWindow();
    if (main) {
        UnregisterHotKey(main, StartHotkeyId);
        UnregisterHotKey(main, StopHotkeyId);
        DestroyWindow(main);
    }
    if (OwnerWindow()) DestroyWindow(OwnerWindow());
    PumpFor(50);
}

// ---- the built program as a process of its own ---------------------------------------

bool g_printMarks = false;

void Mark(const char* name) {
    if (g_printMarks) std::printf("#mark %s\n", name);
}

// Alt+F1 in the order a person presses it, again when no reading follows: under Wine the
// first injected Alt now and then reaches the key state too late.
bool StartCaptureInProgram(HWND main) {
    HWND titleBox = ControlOf(main, "标题编辑框");
    for (int attempt = 0; attempt < 3; ++attempt) {
        keybd_event(VK_MENU, 0, 0, 0);
        PumpFor(100);
        keybd_event(VK_F1, 0, 0, 0);
        keybd_event(VK_F1, 0, KEYEVENTF_KEYUP, 0);
        PumpFor(30);
        keybd_event(VK_MENU, 0, KEYEVENTF_KEYUP, 0);
        if (PumpUntil([&] { return TextOf(titleBox) == kOtherTitle; }, 1500)) return true;
    }
    return false;
}

// Closes the program's main window and waits for the process to end (bounded).
bool CloseProgram(const ChildProcess& program, HWND main) {
    if (main) PostMessageA(main, WM_CLOSE, 0, 0);
    return program.WaitForExit(5000);
}

void MeasureCpuShare(const std::string& programPath) {
    Progress("timing the built program's CPU share while it captures");
    PrintHeading("5. The built program's CPU share while capture runs");
    if (!MoveCursorTo(CentreOf(kOtherRect))) {
        PrintLine("result", "the cursor cannot be placed; left out");
        return;
    }
    ChildProcess program(programPath, "");
    HWND main = nullptr;
    if (!program.started() ||
        !PumpUntil([&] { return (main = ShownWindowOf(program.pid(), kMainWindowClass, kMainWindowCaption)); },
                   10000)) {
        PrintLine("result", "the program did not start or show its main window; left out");
        return;
    }
    PumpFor(300);

    // Capture off: what the program costs while it only waits.
    const DWORD pid = program.pid();
    Mark("idle-begin");
    const double idleWall0 = NowUs();
    const double idleCpu0 = CpuMsOf(program.handle());
    const double idleListed0 = ListedCpuMsOf(pid);
    PumpFor(2000);
    const double idleWallMs = (NowUs() - idleWall0) / 1000.0;
    const double idleCpu = CpuMsOf(program.handle()) - idleCpu0;
    const double idleListed = ListedCpuMsOf(pid) - idleListed0;
    Mark("idle-end");

    if (!StartCaptureInProgram(main)) {
        PrintLine("result", "Alt+F1 did not start capture in three tries; left out");
        CloseProgram(program, main);
        return;
    }
    double sysBusy0 = 0, sysTotal0 = 0, sysBusy1 = 0, sysTotal1 = 0;
    Mark("capture-begin");
    const bool haveSystem = SystemTimesMs(sysBusy0, sysTotal0);
    const double wall0 = NowUs();
    const double cpu0 = CpuMsOf(program.handle());
    const double listed0 = ListedCpuMsOf(pid);
    PumpFor(kCaptureRunMs);
    const double cpu = CpuMsOf(program.handle()) - cpu0;
    const double listed = ListedCpuMsOf(pid) - listed0;
    const double wallMs = (NowUs() - wall0) / 1000.0;
    const bool haveSystem1 = haveSystem && SystemTimesMs(sysBusy1, sysTotal1);
    Mark("capture-end");

    // Capture must still be running at the end: a cursor move shows up in the X box.
    const POINT moved{CentreOf(kOtherRect).x + 10, CentreOf(kOtherRect).y + 10};
    const bool stillRunning = MoveCursorTo(moved) && PumpUntil([&] {
        return TextOf(ControlOf(main, "X编辑框")) == Decimal(moved.x);
    }, 1500);

    PrintLine("target", "a window of another process under the cursor");
    PrintLine("capture running (Alt+F1 taken, still running at the end)", stillRunning ? "yes" : "NO");
    PrintLine("wall time", Format("%.0f ms", wallMs));
    const auto share = [](double cpuMs, double wall) { return Format("%5.1f %%", 100 * cpuMs / wall); };
    PrintLine("program CPU share (kernel + user) / wall, capturing", share(cpu, wallMs) + " by GetProcessTimes, " +
                                                                        share(listed, wallMs) + " by the process list");
    PrintLine("program CPU share (kernel + user) / wall, capture off", share(idleCpu, idleWallMs) +
                                                                          " by GetProcessTimes, " +
                                                                          share(idleListed, idleWallMs) +
                                                                          " by the process list");
    if (RunningUnderWine()) {
        PrintLine("note", "Wine answers GetProcessTimes for another process with the");
        PrintLine("", "caller's own times; the process list is right (section 8 too)");
    }
    if (haveSystem1 && sysTotal1 > sysTotal0) {
        SYSTEM_INFO si{};
        GetNativeSystemInfo(&si);
        const double busy = (sysBusy1 - sysBusy0) / (sysTotal1 - sysTotal0);
        PrintLine("whole machine busy meanwhile (all processes, of all users)",
                  Format("%.1f %% of all processors", 100 * busy) + " (" +
                      Decimal(static_cast<int>(si.dwNumberOfProcessors)) + ")");
    }
    if (!CloseProgram(program, main)) PrintLine("note", "the program did not end within 5 s of WM_CLOSE");
}

void MeasureStartUp(const std::string& programPath) {
    char heading[128];
    std::snprintf(heading, sizeof(heading), "6. Process start to main window shown (%d starts)", kStartRuns);
    Progress("timing the built program's start-up");
    PrintHeading(heading);
    std::vector<double> ms;
    for (int i = 0; i < kStartRuns; ++i) {
        const double t0 = NowUs();
        ChildProcess program(programPath, "");
        HWND main = nullptr;
        const bool shown =
            program.started() && PumpUntil([&] {
                return (main = ShownWindowOf(program.pid(), kMainWindowClass, kMainWindowCaption)) != nullptr;
            }, 10000);
        if (shown) ms.push_back((NowUs() - t0) / 1000.0);
        CloseProgram(program, main);
        PumpFor(200);
    }
    if (ms.empty()) {
        PrintLine("result", "the main window was never shown; left out");
        return;
    }
    std::string each;
    for (double m : ms) each += Format(" %.0f", m);
    std::sort(ms.begin(), ms.end());
    PrintLine("median", Format("%.0f ms", Percentile(ms, 0.5)));
    PrintLine("each start, in order (ms)", each.substr(1));
    PrintLine("fastest / slowest", Format("%.0f ms", ms.front()) + Format(" / %.0f ms", ms.back()));
}

// ---- entry ------------------------------------------------------------------------------

DWORD WINAPI Watchdog(void*) {
    Sleep(kWatchdogS * 1000);
    std::fprintf(stderr, "capture_bench: ran longer than %lu s; ending it\n", static_cast<unsigned long>(kWatchdogS));
    std::fflush(stdout);
    std::fflush(stderr);
    ExitProcess(99);
}

// The target window in a process of its own; ends when told (WM_APP) or when the benchmark's
// own watchdog would have ended the benchmark.
int RunTarget(char** argv) {
    const RECT r{std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[2]) + std::atoi(argv[4]),
                 std::atoi(argv[3]) + std::atoi(argv[5])};
    HWND w = CreateTargetWindow(r, argv[6]);
    if (!w) return 3;
    SetTimer(nullptr, 0, kWatchdogS * 1000, nullptr);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER && msg.hwnd == nullptr) break;
        if (msg.hwnd == w && msg.message == WM_APP) break;
        DispatchMessageA(&msg);
        if (!IsWindow(w)) break;
    }
    return 0;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 7 && std::strcmp(argv[1], "--target") == 0) return RunTarget(argv);

    int next = 1;
    if (next < argc && std::strcmp(argv[next], "--marks") == 0) {
        g_printMarks = true;
        ++next;
    }
    const std::string programPath = next < argc ? argv[next] : FolderOfThisProgram() + "program\\Varnholt.exe";
    CloseHandle(CreateThread(nullptr, 0, Watchdog, nullptr, 0, nullptr));
    setvbuf(stdout, nullptr, _IONBF, 0);

    std::printf("Varnholt capture benchmark (times in microseconds unless marked; medians and 99th percentiles)\n");
    PrintMachine();

    // The program's own code in this process, started the way its entry point starts it.
    const ThreadSends sendsBefore = MeasureThreadSends();
    Progress("starting the program's code in this process");
    InstallPreDispatch(PreDispatchKeyboard);
    if (!StartProgram()) {
        std::fprintf(stderr, "capture_bench: the main window could not be created\n");
        return 1;
    }
    PumpFor(200);

    Column own, other;
    {
        HWND ownTarget = CreateTargetWindow(kOwnRect, kOwnTitle);
        PumpFor(100);
        own = MeasureOver(ownTarget, kOwnRect, kOwnTitle);
        DestroyWindow(ownTarget);
    }
    const std::string otherArgs = "--target " + Decimal(kOtherRect.left) + " " + Decimal(kOtherRect.top) + " " +
                                  Decimal(kOtherRect.right - kOtherRect.left) + " " +
                                  Decimal(kOtherRect.bottom - kOtherRect.top) + " " + Quoted(kOtherTitle);
    ChildProcess targetProcess(PathOfThisProgram(), otherArgs);
    HWND otherTarget = nullptr;
    PumpUntil([&] { return (otherTarget = ShownWindowOf(targetProcess.pid(), kTargetClass, kOtherTitle)); }, 5000);
    PumpFor(100);
    other = MeasureOver(otherTarget, kOtherRect, kOtherTitle);

    PrintInProcess(own, other);
    PrintSnapshots();
    PrintBare(own, other);
    const ThreadSends sendsAfter = MeasureThreadSends();

    EndInProcessProgram();
    DWORD programAttributes = GetFileAttributesA(programPath.c_str());
    if (programAttributes == INVALID_FILE_ATTRIBUTES) {
        PrintHeading("5./6. The built program");
        PrintLine("result", "no program at " + programPath + "; left out");
    } else {
        MeasureCpuShare(programPath);
        MeasureStartUp(programPath);
    }
    if (otherTarget) PostMessageA(otherTarget, WM_APP, 0, 0);
    targetProcess.WaitForExit(3000);
    PrintThreadSends(sendsBefore, sendsAfter);
    std::printf("\n");
    return 0;
}
