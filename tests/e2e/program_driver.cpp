#include "e2e/program_driver.h"

#include "app/app_fixture.h"
#include "app/form.h"
#include "app/main_window.h"

#include <string>

using testing_support::PumpFor;
using testing_support::PumpUntil;

namespace e2e {
namespace {

constexpr DWORD kShellTimeoutMs = 10000;
constexpr DWORD kStartTimeoutMs = 15000;
constexpr DWORD kCaptureTimeoutMs = 1500;

std::string WindowsPathOf(const std::string& unixPath) {
    std::string path = "Z:" + unixPath;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

bool ReadSmallFile(const std::string& path, std::string& text) {
    KernelHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return false;
    char buffer[64] = {};
    DWORD got = 0;
    ReadFile(file.get(), buffer, sizeof buffer - 1, &got, nullptr);
    text.assign(buffer, got);
    return true;
}

// Runs a Unix shell command line and waits for it to finish. Wine starts Unix programs
// without a process handle, so the command reports its status through a file, which it
// writes under another name first and renames, so that it is never read half written.
bool RunShell(const std::string& command) {
    static int serial = 0;
    const std::string workDir = E2E_WORK_DIR;
    CreateDirectoryA(WindowsPathOf(workDir).c_str(), nullptr);
    const std::string marker = workDir + "/shell" + std::to_string(GetCurrentProcessId()) + "." + std::to_string(++serial);
    const std::string markerPath = WindowsPathOf(marker);
    DeleteFileA(markerPath.c_str());
    std::string line = "/bin/sh -c \"" + command + "; echo $? > " + marker + ".tmp; mv " + marker + ".tmp " + marker + "\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    if (pi.hThread) CloseHandle(pi.hThread);
    if (pi.hProcess) CloseHandle(pi.hProcess);
    std::string status;
    PumpUntil([&] { return ReadSmallFile(markerPath, status); }, kShellTimeoutMs);
    DeleteFileA(markerPath.c_str());
    return status.rfind("0", 0) == 0;
}

bool CursorIsSteadyAt(POINT point) {
    int steady = 0;
    return PumpUntil(
        [&] {
            POINT p{};
            GetCursorPos(&p);
            steady = (p.x == point.x && p.y == point.y) ? steady + 1 : 0;
            if (steady == 1) Sleep(20);
            return steady >= 2;
        },
        1500);
}

HANDLE TheJob() {
    static const KernelHandle job = [] {
        KernelHandle j(CreateJobObjectA(nullptr, nullptr));
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (j.valid()) SetInformationJobObject(j.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);
        return j;
    }();
    return job.get();
}

struct WindowSearch {
    DWORD pid;
    const char* className;
    const char* title;
    HWND found;
};

BOOL CALLBACK MatchWindowOfProcess(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<WindowSearch*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    char className[64] = {};
    char title[64] = {};
    GetClassNameA(window, className, sizeof className);
    GetWindowTextA(window, title, sizeof title);
    if (pid == search->pid && lstrcmpA(className, search->className) == 0 && lstrcmpA(title, search->title) == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

bool Xdo(const std::string& arguments) { return RunShell("xdotool " + arguments); }

bool XdoMoveTo(POINT point) {
    return Xdo("mousemove " + std::to_string(point.x) + " " + std::to_string(point.y)) && CursorIsSteadyAt(point);
}

bool XdoClickOn(HWND window) { return XdoMoveTo(MiddleOf(window)) && Xdo("click 1"); }

bool WaitForXFocus(HWND window) {
    // Wine keeps the X window of every top-level window in this window property.
    const auto xWindow = reinterpret_cast<ULONG_PTR>(GetPropA(window, "__wine_x11_whole_window"));
    if (!xWindow) return false;
    const std::string x = "x" + std::to_string(xWindow);
    // Polled by the shell, every 50 ms for 3 s at most.
    return RunShell("i=0; until [ x$(xdotool getwindowfocus 2>/dev/null) = " + x +
                    " ]; do i=$((i+1)); [ $i -lt 60 ] || break; sleep 0.05; done; [ $i -lt 60 ]");
}

void InjectKey(BYTE key) {
    keybd_event(key, 0, 0, 0);
    keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
    PumpFor(100);
}

void PressAltChord(Input input, BYTE key) {
    if (input == Input::Real) {
        Xdo(std::string("keydown alt sleep 0.1 key ") + (key == VK_F1 ? "F1" : "F2") + " sleep 0.03 keyup alt");
        PumpFor(60);
        return;
    }
    keybd_event(VK_MENU, 0, 0, 0);
    PumpFor(100);
    keybd_event(key, 0, 0, 0);
    keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
    PumpFor(30);
    keybd_event(VK_MENU, 0, KEYEVENTF_KEYUP, 0);
    PumpFor(60);
}

RunningCopy::RunningCopy() : process_("Varnholt.exe", "") {
    if (!process_.started()) return;
    EndWithTheTestProgram(process_.process());
    // The window exists hidden before its hotkeys are registered; shown, it has them.
    HWND found = nullptr;
    PumpUntil(
        [&] {
            found = WaitForWindowOf(process_.pid(), kMainWindowClass, kMainWindowCaption, 0);
            return found && IsWindowVisible(found);
        },
        kStartTimeoutMs);
    if (found && IsWindowVisible(found)) {
        window_ = found;
        thread_ = GetWindowThreadProcessId(found, nullptr);
        settled_ = WaitForXFocus(window_);
    }
}

HWND RunningCopy::Control(const char* name) const {
    for (size_t i = 0; i < kMainWindowLayout.rowCount; ++i) {
        if (std::string(kMainWindowLayout.rows[i].name) == name) {
            return GetDlgItem(window_, kFirstControlId + static_cast<int>(i));
        }
    }
    return nullptr;
}

std::string RunningCopy::Text(const char* name) const { return app_testing::TextOf(Control(name)); }

void RunningCopy::Clear(const char* name) const {
    DWORD_PTR result = 0;
    SendMessageTimeoutA(Control(name), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""), SMTO_ABORTIFHUNG, 1000, &result);
}

HWND RunningCopy::Focus() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(thread_, &info) ? info.hwndFocus : nullptr;
}

bool RunningCopy::BringToFront() const {
    SetForegroundWindow(window_);
    return PumpUntil([&] { return GetForegroundWindow() == window_; }, 1000) && WaitForXFocus(window_);
}

void EndWithTheTestProgram(HANDLE process) { AssignProcessToJobObject(TheJob(), process); }

HWND WaitForWindowOf(DWORD pid, const char* className, const char* title, DWORD timeoutMs) {
    WindowSearch search{pid, className, title, nullptr};
    PumpUntil(
        [&] {
            EnumWindows(MatchWindowOfProcess, reinterpret_cast<LPARAM>(&search));
            return search.found != nullptr;
        },
        timeoutMs);
    return search.found;
}

bool WaitForText(HWND control, const std::string& expected, DWORD timeoutMs) {
    return PumpUntil([&] { return app_testing::TextOf(control) == expected; }, timeoutMs);
}

bool StartCapture(const RunningCopy& copy, Input input) {
    PressAltChord(input, VK_F1);
    return PumpUntil([&] { return !app_testing::TextOf(copy.Control("X编辑框")).empty(); }, kCaptureTimeoutMs);
}

POINT MiddleOf(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

std::string ClipboardText() {
    std::string text;
    for (int attempt = 0; attempt < 20 && !OpenClipboard(nullptr); ++attempt) Sleep(10);
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const char* chars = static_cast<const char*>(GlobalLock(data))) {
            text = chars;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

bool PutOnClipboard(const std::string& text) {
    // SetClipboardData needs an owner window; the clipboard keeps the text after it is gone.
    testing_support::TestWindow owner({{0, 0, 10, 10}, WS_POPUP});
    bool opened = false;
    for (int attempt = 0; attempt < 20 && !(opened = OpenClipboard(owner.hwnd())); ++attempt) Sleep(10);
    if (!opened) return false;
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    bool put = false;
    if (memory) {
        if (char* chars = static_cast<char*>(GlobalLock(memory))) {
            lstrcpyA(chars, text.c_str());
            GlobalUnlock(memory);
            put = SetClipboardData(CF_TEXT, memory) != nullptr;
        }
        if (!put) GlobalFree(memory);
    }
    CloseClipboard();
    return put;
}

}  // namespace e2e
