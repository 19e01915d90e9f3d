// Recorders and message sources for the input tests: a low-level keyboard hook on a
// thread of its own, a window that logs what reaches it, and a thread that posts to it.
// Every wait here is bounded.
#pragma once

#include <windows.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace input_testing {

// One key event as the system's keyboard input stream carried it.
struct KeyEvent {
    DWORD vk = 0;
    bool up = false;
    bool injected = false;
    double ms = 0;  // performance-counter time when the hook saw it
};

// Records every key event of the desktop with a WH_KEYBOARD_LL hook on a thread that
// does nothing but pump, so that the hook answers at once whatever the test thread does.
class KeyRecorder {
public:
    KeyRecorder();
    ~KeyRecorder();
    KeyRecorder(const KeyRecorder&) = delete;
    KeyRecorder& operator=(const KeyRecorder&) = delete;

    bool installed() const { return installed_; }
    std::vector<KeyEvent> Events();
    void Clear();
    // Dispatches this thread's messages until at least `count` events are recorded.
    bool WaitForEvents(size_t count, DWORD timeoutMs);

private:
    static DWORD WINAPI HookThread(void* self);
    static LRESULT CALLBACK HookProc(int code, WPARAM wParam, LPARAM lParam);

    HANDLE thread_ = nullptr;
    DWORD threadId_ = 0;
    HANDLE ready_ = nullptr;
    bool installed_ = false;
    std::mutex lock_;
    std::vector<KeyEvent> events_;
};

// Modifier keys as a low-level hook may report them: the generic code or a sided one.
bool IsCtrl(DWORD vk);
bool IsShift(DWORD vk);
// "Ctrl down, C down, ..." for failure messages.
std::string Describe(const std::vector<KeyEvent>& events);

// A window of this thread that logs the messages dispatched to it that tests make
// (WM_APP and above, WM_TIMER, WM_PAINT, WM_KEYDOWN, WM_CHAR), with the time, and hands
// each to an optional handler. Hidden, or shown without being activated (to get WM_PAINT).
class LoggingWindow {
public:
    struct Entry {
        UINT message;
        WPARAM wParam;
        double ms;
    };
    explicit LoggingWindow(bool visible = false);
    ~LoggingWindow();
    LoggingWindow(const LoggingWindow&) = delete;
    LoggingWindow& operator=(const LoggingWindow&) = delete;

    HWND hwnd() const { return hwnd_; }
    const std::vector<Entry>& log() const { return log_; }
    std::vector<UINT> Messages() const;
    void ClearLog() { log_.clear(); }
    std::function<void(UINT message, WPARAM wParam)> onMessage;

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    HWND hwnd_ = nullptr;
    std::vector<Entry> log_;
};

// Another thread that posts messages: after `startMs`, `count` posts `intervalMs` apart,
// each with wParam firstWParam, firstWParam + 1 ... The messages are `messages[i % messages.size()]`; a window
// of 0 posts to the thread instead (PostThreadMessageA). Joined by the destructor.
class Poster {
public:
    struct Plan {
        HWND window = nullptr;
        DWORD thread = 0;
        std::vector<UINT> messages{WM_APP};
        int startMs = 10;
        int count = 1;
        int intervalMs = 1;
        WPARAM firstWParam = 0;
    };
    explicit Poster(const Plan& plan);
    ~Poster();
    Poster(const Poster&) = delete;
    Poster& operator=(const Poster&) = delete;

    // Performance-counter times of the posts made so far.
    std::vector<double> PostTimes();

private:
    static DWORD WINAPI Run(void* self);
    Plan plan_;
    HANDLE thread_ = nullptr;
    std::mutex lock_;
    std::vector<double> postTimes_;
};

// Brings the window to the foreground and waits until it is there.
bool MakeForeground(HWND window);

// Dispatches the messages waiting in this thread's queue and removes a waiting WM_QUIT,
// so that one test's leftovers cannot reach the next.
void FlushMessages();

// Waits, dispatching, until the keys the tests press (Ctrl, Shift, C, D) are up again.
void WaitForKeysUp();

}  // namespace input_testing
