#include "input_fixtures.h"

#include "support/test_windows.h"

#include <cstdio>

using testing_support::NowMs;
using testing_support::PumpFor;
using testing_support::PumpUntil;

namespace input_testing {
namespace {

KeyRecorder* g_recorder = nullptr;  // the hook procedure has no context argument

const char* KeyName(DWORD vk) {
    static char buffer[16];
    if (IsCtrl(vk)) return "Ctrl";
    if (IsShift(vk)) return "Shift";
    if (vk >= 'A' && vk <= 'Z') {
        std::snprintf(buffer, sizeof buffer, "%c", static_cast<char>(vk));
        return buffer;
    }
    std::snprintf(buffer, sizeof buffer, "vk%lu", static_cast<unsigned long>(vk));
    return buffer;
}

}  // namespace

KeyRecorder::KeyRecorder() {
    ready_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    g_recorder = this;
    thread_ = CreateThread(nullptr, 0, HookThread, this, 0, &threadId_);
    if (thread_) WaitForSingleObject(ready_, 5000);
}

KeyRecorder::~KeyRecorder() {
    if (thread_) {
        PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
        WaitForSingleObject(thread_, 5000);
        CloseHandle(thread_);
    }
    CloseHandle(ready_);
    g_recorder = nullptr;
}

DWORD WINAPI KeyRecorder::HookThread(void* param) {
    auto* self = static_cast<KeyRecorder*>(param);
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the queue, before anyone posts to it
    HHOOK hook = SetWindowsHookExA(WH_KEYBOARD_LL, HookProc, GetModuleHandleA(nullptr), 0);
    self->installed_ = hook != nullptr;
    SetEvent(self->ready_);
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    if (hook) UnhookWindowsHookEx(hook);
    return 0;
}

LRESULT CALLBACK KeyRecorder::HookProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && g_recorder) {
        const auto* info = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
        KeyEvent e;
        e.ms = NowMs();
        e.vk = info->vkCode;
        e.up = (info->flags & LLKHF_UP) != 0;
        e.injected = (info->flags & LLKHF_INJECTED) != 0;
        std::lock_guard<std::mutex> guard(g_recorder->lock_);
        g_recorder->events_.push_back(e);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

std::vector<KeyEvent> KeyRecorder::Events() {
    std::lock_guard<std::mutex> guard(lock_);
    return events_;
}

void KeyRecorder::Clear() {
    std::lock_guard<std::mutex> guard(lock_);
    events_.clear();
}

bool KeyRecorder::WaitForEvents(size_t count, DWORD timeoutMs) {
    return PumpUntil([&] { return Events().size() >= count; }, timeoutMs);
}

bool IsCtrl(DWORD vk) { return vk == VK_CONTROL || vk == VK_LCONTROL || vk == VK_RCONTROL; }

bool IsShift(DWORD vk) { return vk == VK_SHIFT || vk == VK_LSHIFT || vk == VK_RSHIFT; }

std::string Describe(const std::vector<KeyEvent>& events) {
    std::string s;
    char line[64];
    const double t0 = events.empty() ? 0 : events.front().ms;
    for (const KeyEvent& e : events) {
        std::snprintf(line, sizeof line, "%s%s %s (vk %lu, +%.1f ms)", s.empty() ? "" : ", ", KeyName(e.vk),
                      e.up ? "up" : "down", static_cast<unsigned long>(e.vk), e.ms - t0);
        s += line;
    }
    return s;
}

LoggingWindow::LoggingWindow(bool visible) {
    WNDCLASSA wc{};
    if (!GetClassInfoA(GetModuleHandleA(nullptr), "VarnholtLoggingWindow", &wc)) {
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "VarnholtLoggingWindow";
        RegisterClassA(&wc);
    }
    hwnd_ = CreateWindowExA(visible ? WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW : 0, "VarnholtLoggingWindow", "",
                            WS_POPUP, 0, 0, 20, 20, nullptr, nullptr, GetModuleHandleA(nullptr), this);
    if (hwnd_ && visible) {
        ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
        UpdateWindow(hwnd_);
        log_.clear();
    }
}

std::vector<UINT> LoggingWindow::Messages() const {
    std::vector<UINT> messages;
    for (const Entry& e : log_) messages.push_back(e.message);
    return messages;
}

LoggingWindow::~LoggingWindow() {
    if (hwnd_) DestroyWindow(hwnd_);
}

LRESULT CALLBACK LoggingWindow::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* self = reinterpret_cast<LoggingWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    const bool logged = msg >= WM_APP || msg == WM_TIMER || msg == WM_PAINT || msg == WM_KEYDOWN || msg == WM_CHAR;
    if (self && logged) {
        self->log_.push_back({msg, wParam, NowMs()});
        if (self->onMessage) self->onMessage(msg, wParam);
        if (msg == WM_PAINT) {
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
        }
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

Poster::Poster(const Plan& plan) : plan_(plan) {
    thread_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
}

Poster::~Poster() {
    if (thread_) {
        WaitForSingleObject(thread_, 10000);
        CloseHandle(thread_);
    }
}

DWORD WINAPI Poster::Run(void* param) {
    auto* self = static_cast<Poster*>(param);
    const Plan& p = self->plan_;
    const double start = NowMs();
    for (int i = 0; i < p.count; ++i) {
        const double due = start + p.startMs + static_cast<double>(i) * p.intervalMs;
        while (NowMs() < due) Sleep(1);
        const UINT message = p.messages[static_cast<size_t>(i) % p.messages.size()];
        const WPARAM wParam = p.firstWParam + static_cast<WPARAM>(i);
        if (p.window) {
            PostMessageA(p.window, message, wParam, 0);
        } else {
            PostThreadMessageA(p.thread, message, wParam, 0);
        }
        std::lock_guard<std::mutex> guard(self->lock_);
        self->postTimes_.push_back(NowMs());
    }
    return 0;
}

std::vector<double> Poster::PostTimes() {
    std::lock_guard<std::mutex> guard(lock_);
    return postTimes_;
}

bool MakeForeground(HWND window) {
    SetForegroundWindow(window);
    return PumpUntil([&] { return GetForegroundWindow() == window; }, 2000);
}

void FlushMessages() {
    MSG msg;
    for (int i = 0; i < 10000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        if (msg.message == WM_QUIT) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void WaitForKeysUp() {
    PumpUntil(
        [] {
            return (GetKeyState(VK_CONTROL) & 0x8000) == 0 && (GetKeyState(VK_SHIFT) & 0x8000) == 0 &&
                   (GetKeyState('C') & 0x8000) == 0 && (GetKeyState('D') & 0x8000) == 0;
        },
        1000);
    PumpFor(20);
}

}  // namespace input_testing
