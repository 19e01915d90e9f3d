/*
 * Helpers for tests that drive real Win32 windows under Wine. TestWindow makes single-colour
 * windows: the colour rides in as the creation parameter and TestWindowProc stores it in
 * GWLP_USERDATA for painting. Every wait is built on PumpUntil, which dispatches this thread's
 * messages and polls a condition until a NowMs deadline. ChildProcess starts helper programs
 * beside the test program, and the window finders match top-level windows by process id. RunShell
 * runs Unix commands and learns their exit status from a marker file; WaitForXFocus builds on it
 * with xdotool.
 */
#include "support/test_windows.h"

#include <cstring>
#include <memory>
#include <vector>

namespace testing_support {
namespace {

constexpr char kDefaultClass[] = "VarnholtTestWindow";

LRESULT CALLBACK TestWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
        // WM_NCCREATE comes before any erase, so the colour is stored before the first paint. The
        // break still lets DefWindowProcA answer the message so that creation goes on.
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
        break;
    }
    case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(hwnd, &r);
        const COLORREF color = static_cast<COLORREF>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        HBRUSH brush = CreateSolidBrush(color);
        FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
        DeleteObject(brush);
        // Nonzero tells the system the background is erased.
        return 1;
    }
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

void RegisterTestClass(const char* name) {
    WNDCLASSA wc{};
    // An already registered class returns early, so repeated calls and many windows share one
    // class.
    if (GetClassInfoA(GetModuleHandleA(nullptr), name, &wc)) return;
    wc.lpfnWndProc = TestWindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    RegisterClassA(&wc);
}

TestWindow::TestWindow(const Options& o) {
    const char* cls = o.className ? o.className : kDefaultClass;
    RegisterTestClass(cls);
    // The rectangle becomes width and height: the default {0,0,100,100} makes a 100x100 window.
    // The colour is passed as lpCreateParams.
    hwnd_ = CreateWindowExA(o.exStyle, cls, o.title, o.style, o.rect.left, o.rect.top,
                            o.rect.right - o.rect.left, o.rect.bottom - o.rect.top, o.parent, nullptr,
                            GetModuleHandleA(nullptr),
                            reinterpret_cast<void*>(static_cast<LONG_PTR>(o.color)));
    // Visible windows are painted before the constructor returns.
    if (hwnd_ && (o.style & WS_VISIBLE)) UpdateWindow(hwnd_);
}

TestWindow::~TestWindow() {
    // IsWindow skips windows already destroyed elsewhere, such as children of a destroyed parent.
    if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

void PumpFor(DWORD ms) {
    // The condition never holds, so this always runs the full time.
    PumpUntil([] { return false; }, ms);
}

bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    const double deadline = NowMs() + timeoutMs;
    for (;;) {
        MSG msg;
        // A queue that never runs dry (a busy timer, a stream of repaints) must not hold
        // the wait past its deadline, so the deadline is checked between messages too.
        while (NowMs() < deadline && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        // The condition is polled after every drain, and at least once even with a zero timeout.
        if (condition()) return true;
        const double left = deadline - NowMs();
        if (left <= 0) return false;
        // Sleeps until input arrives, at most 10 ms or the time left rounded up (3.4 ms left gives
        // 4). The condition is therefore polled at least every 10 ms even while no messages come.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, left < 10 ? static_cast<DWORD>(left) + 1 : 10,
                                  QS_ALLINPUT);
    }
}

bool MoveCursorTo(int x, int y) {
    SetCursorPos(x, y);
    return WaitForCursorAt(x, y);
}

bool WaitForCursorAt(int x, int y) {
    int steady = 0;
    return PumpUntil(
        [&] {
            POINT p{};
            GetCursorPos(&p);
            steady = (p.x == x && p.y == y) ? steady + 1 : 0;
            if (steady == 1) Sleep(20);
            return steady >= 2;
        },
        1500);
}

POINT MiddleOf(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    // Integer halving rounds down: left 10 and right 21 give 15.
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void InjectAltChord(BYTE key) {
    keybd_event(VK_MENU, 0, 0, 0);
    PumpFor(100);
    keybd_event(key, 0, 0, 0);
    keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
    PumpFor(30);
    keybd_event(VK_MENU, 0, KEYEVENTF_KEYUP, 0);
}

std::string ReadClipboardText() {
    std::string text;
    // Retries for about 200 ms while another window holds the clipboard.
    for (int attempt = 0; attempt < 20 && !OpenClipboard(nullptr); ++attempt) Sleep(10);
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const char* chars = static_cast<const char*>(GlobalLock(data))) {
            // Copied before unlocking, because the pointer is only valid while the memory is
            // locked.
            text = chars;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

bool PutClipboardText(const std::string& text, HWND owner) {
    std::unique_ptr<TestWindow> ownWindow;
    if (!owner) {
        // WS_POPUP without WS_VISIBLE keeps the window hidden; unique_ptr destroys it when the
        // function returns.
        ownWindow = std::make_unique<TestWindow>(TestWindow::Options{{0, 0, 10, 10}, WS_POPUP});
        owner = ownWindow->hwnd();
    }
    bool opened = false;
    for (int attempt = 0; attempt < 20 && !(opened = OpenClipboard(owner)); ++attempt) Sleep(10);
    if (!opened) return false;
    // Emptying makes the opening window the owner; SetClipboardData needs that.
    EmptyClipboard();
    // One extra byte holds the terminator that memcpy copies.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    bool put = false;
    if (memory) {
        if (char* chars = static_cast<char*>(GlobalLock(memory))) {
            std::memcpy(chars, text.c_str(), text.size() + 1);
            GlobalUnlock(memory);
            put = SetClipboardData(CF_TEXT, memory) != nullptr;
        }
        // After a successful SetClipboardData the clipboard owns the memory; otherwise it is freed
        // here.
        if (!put) GlobalFree(memory);
    }
    CloseClipboard();
    return put;
}

double NowMs() {
    // The frequency is queried only once.
    static const double ticksPerMs = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart) / 1000.0;
    }();
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) / ticksPerMs;
}

std::string ProgramFolder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s(path);
    // Keeps the trailing backslash. Without any backslash, npos + 1 wraps to 0 and the result is
    // empty.
    return s.substr(0, s.find_last_of('\\') + 1);
}

ChildProcess::ChildProcess(const std::string& exeName, const std::string& arguments) {
    const std::string exe = ProgramFolder() + exeName;
    // The quotes keep a path with spaces as one argument.
    std::string command = "\"" + exe + "\" " + arguments;
    // CreateProcessA may write into the command line, so it gets a writable copy.
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    STARTUPINFOA si{};
    si.cb = sizeof(si);
    if (!CreateProcessA(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &info_)) {
        startError_ = GetLastError();
        // Zeroing the info makes started() false and lets the destructor skip it.
        info_ = PROCESS_INFORMATION{};
    }
}

ChildProcess::~ChildProcess() {
    if (!info_.hProcess) return;
    // A process still running is terminated with code 1, then waited on for up to 5 s before its
    // handles close.
    if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(info_.hProcess, 1);
        WaitForSingleObject(info_.hProcess, 5000);
    }
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
}

DWORD ChildProcess::WaitForExit(DWORD timeoutMs) {
    // A process that never started reports the same as a time-out.
    if (!info_.hProcess) return STILL_ACTIVE;
    WaitForSingleObject(info_.hProcess, timeoutMs);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(info_.hProcess, &code);
    return code;
}

HWND WaitForWindow(const char* className, const char* title, DWORD timeoutMs) {
    HWND found = nullptr;
    PumpUntil([&] { return (found = FindWindowA(className, title)) != nullptr; }, timeoutMs);
    return found;
}

namespace {

struct WindowSearch {
    DWORD pid;
    const char* className;
    const char* title;  // nullptr: any
    HWND found;
};

// Returning FALSE stops EnumWindows at the first match.
BOOL CALLBACK MatchWindowOfProcess(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<WindowSearch*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    char className[64] = {};
    char title[64] = {};
    GetClassNameA(window, className, sizeof className);
    if (search->title) GetWindowTextA(window, title, sizeof title);
    if (pid == search->pid && lstrcmpA(className, search->className) == 0 &&
        (!search->title || lstrcmpA(title, search->title) == 0)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

bool ReadSmallFile(const std::string& path, std::string& text) {
    // The broad share flags let the file be opened while another process still holds it.
    KernelHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return false;
    char buffer[64] = {};
    DWORD got = 0;
    // Reads at most 63 bytes. The result is true whenever the file opens, even when it is empty.
    ReadFile(file.get(), buffer, sizeof buffer - 1, &got, nullptr);
    text.assign(buffer, got);
    return true;
}

}  // namespace

HWND TopLevelWindowOf(DWORD pid, const char* className, const char* title) {
    WindowSearch search{pid, className, title, nullptr};
    EnumWindows(MatchWindowOfProcess, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitForWindowOf(DWORD pid, const char* className, const char* title, DWORD timeoutMs) {
    HWND found = nullptr;
    PumpUntil([&] { return (found = TopLevelWindowOf(pid, className, title)) != nullptr; }, timeoutMs);
    return found;
}

KernelHandle KillOnCloseJob() {
    KernelHandle job(CreateJobObjectA(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (job.valid()) SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof(limits));
    return job;
}

std::string WindowsPathOf(const std::string& unixPath) {
    // "/tmp/a" becomes "Z:\tmp\a".
    std::string path = "Z:" + unixPath;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

// The command writes its status under another name first and renames it, so that the file
// is never read half written.
bool RunShell(const std::string& command, const std::string& unixWorkDir) {
    // Paired with the process id, the counter gives each call its own marker name.
    static int serial = 0;
    CreateDirectoryA(WindowsPathOf(unixWorkDir).c_str(), nullptr);
    const std::string marker =
        unixWorkDir + "/shell" + std::to_string(GetCurrentProcessId()) + "." + std::to_string(++serial);
    const std::string markerPath = WindowsPathOf(marker);
    // Deleting any leftover marker first means an old status is never taken for this run's.
    DeleteFileA(markerPath.c_str());
    std::string line = "/bin/sh -c \"" + command + "; echo $? > " + marker + ".tmp; mv " + marker + ".tmp " + marker + "\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    // The handles are closed at once; completion is learned from the marker file instead.
    if (pi.hThread) CloseHandle(pi.hThread);
    if (pi.hProcess) CloseHandle(pi.hProcess);
    std::string status;
    // Waits up to 10 s for the marker. On a time-out status stays empty, and the call returns
    // false.
    PumpUntil([&] { return ReadSmallFile(markerPath, status); }, 10000);
    DeleteFileA(markerPath.c_str());
    // True only when the status starts with "0": "0\n" passes, while "1\n" and "" fail.
    return status.rfind("0", 0) == 0;
}

bool WaitForXFocus(HWND window, const std::string& unixWorkDir) {
    // Wine keeps the X window of every top-level window in this window property.
    const auto xWindow = reinterpret_cast<ULONG_PTR>(GetPropA(window, "__wine_x11_whole_window"));
    // A window without the property has no X window to wait on.
    if (!xWindow) return false;
    // The "x" prefix on both sides keeps the shell test well formed when xdotool prints nothing.
    const std::string x = "x" + std::to_string(xWindow);
    // Polled by the shell, every 50 ms for 3 s at most.
    return RunShell("i=0; until [ x$(xdotool getwindowfocus 2>/dev/null) = " + x +
                        " ]; do i=$((i+1)); [ $i -lt 60 ] || break; sleep 0.05; done; [ $i -lt 60 ]",
                    unixWorkDir);
}

}  // namespace testing_support
