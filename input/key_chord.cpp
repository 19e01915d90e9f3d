#include "input/key_chord.h"

#include "common/raii.h"
#include "input/message_loop.h"
#include "input/pumping_delay_parts.h"

namespace {

// Every kind of queue event but raw input. Not QS_ALLINPUT, which newer headers widen.
constexpr DWORD kWakeMask = QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON | QS_POSTMESSAGE | QS_TIMER |
                            QS_PAINT | QS_SENDMESSAGE | QS_HOTKEY;
static_assert(kWakeMask == 0xFF, "the delay wakes for the eight classic queue events");

LONGLONG CounterNow() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

LONGLONG CounterFrequency() {
    static const LONGLONG frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f.QuadPart > 0 ? f.QuadPart : 1;
    }();
    return frequency;
}

// Whole milliseconds left until the deadline, rounded up so that a wait of that length
// never ends before it; 0 once it has passed.
DWORD MillisecondsUntil(LONGLONG deadline) {
    const LONGLONG left = deadline - CounterNow();
    if (left <= 0) return 0;
    const LONGLONG f = CounterFrequency();
    const LONGLONG ms = left / f * 1000 + (left % f * 1000 + f - 1) / f;
    return ms >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(ms);
}

}  // namespace

LONGLONG DeadlineAfter(int milliseconds) {
    const LONGLONG f = CounterFrequency();
    return CounterNow() + milliseconds / 1000 * f + milliseconds % 1000 * f / 1000;
}

void DispatchPendingMessages(LONGLONG deadline) {
    MSG msg;
    // The deadline is checked between messages: a queue that never runs dry (capture
    // ticks that take as long as their period) must not hold the keys down for good.
    while (CounterNow() < deadline && PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message != WM_QUIT) {
        if (GetMessageA(&msg, nullptr, 0, 0) <= 0) {
            // A quit posted by a message sent to us between the look and the take: put it
            // back for the caller's loop.
            if (msg.message == WM_QUIT) PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        DispatchLoopMessage(msg);
    }
}

void DispatchUntilDeadline(LONGLONG deadline) {
    for (;;) {
        const DWORD left = MillisecondsUntil(deadline);
        if (left == 0) return;
        const DWORD woke = MsgWaitForMultipleObjects(0, nullptr, FALSE, left, kWakeMask);
        if (woke == WAIT_TIMEOUT) continue;
        if (woke == WAIT_FAILED) Sleep(1);  // never spin, even if the wait itself stops working
        DispatchPendingMessages(deadline);
    }
}

void WaitForTimerOrDeadline(HANDLE timer, LONGLONG deadline) {
    if (timer) {
        for (;;) {
            const DWORD woke = MsgWaitForMultipleObjects(1, &timer, FALSE, INFINITE, kWakeMask);
            if (woke != WAIT_OBJECT_0 + 1) break;  // the timer fired, or the wait failed
            DispatchPendingMessages(deadline);
        }
    }
    // Also after the timer has fired: a system timer may fire a fraction of a clock tick
    // early, and the hold is meant to last at least its length. Normally the deadline has
    // passed by then and this returns at once.
    DispatchUntilDeadline(deadline);
}

void PumpingDelay(int milliseconds) {
    if (milliseconds <= 0) return;
    const LONGLONG deadline = DeadlineAfter(milliseconds);
    KernelHandle timer(CreateWaitableTimerA(nullptr, FALSE, nullptr));
    LARGE_INTEGER due;
    due.QuadPart = -10000LL * milliseconds;  // relative, in 100-ns steps
    if (timer.valid() && !SetWaitableTimer(timer.get(), &due, 0, nullptr, nullptr, FALSE)) {
        timer.reset();  // an unset timer would never fire
    }
    WaitForTimerOrDeadline(timer.get(), deadline);
}

void SendKeyChord(BYTE key, BYTE modifier) {
    keybd_event(modifier, 0, 0, 0);
    keybd_event(key, 0, 0, 0);
    PumpingDelay(kChordHoldMs);
    keybd_event(modifier, 0, KEYEVENTF_KEYUP, 0);
    keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
}
