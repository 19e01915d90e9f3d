// A synthesised key chord, and the delay that holds it while this thread's messages
// keep being dispatched.
#pragma once

#include <windows.h>

// How long SendKeyChord holds its keys down.
constexpr int kChordHoldMs = 50;

// Presses the modifier, then the key, holds both for kChordHoldMs with PumpingDelay,
// then releases the modifier and then the key (scan code 0, no extra information).
void SendKeyChord(BYTE key, BYTE modifier);

// Waits the given number of milliseconds on a one-shot waitable timer while dispatching,
// one at a time through DispatchLoopMessage, every message that reaches this thread.
// A WM_QUIT is left in the queue for the caller's message loop and does not end the wait.
// Returns at once for 0 or less. When no timer can be had, or the wait on it fails, it
// goes on dispatching against the performance counter and still ends at its deadline.
void PumpingDelay(int milliseconds);
