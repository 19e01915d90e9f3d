// Keeping the system from painting its own caption over the one the engine draws. Parts of
// the system's default handling paint the caption directly, without WM_NCPAINT: setting a
// window's text or icon, a press on the caption or on the system-menu icon (the start of
// every drag), and on some systems the cursor's answer over the frame. These routines let
// that handling run, or do its work, without the system painting anything there, so that
// the engine draws the frame once afterwards and no system caption ever flashes.
#pragma once

#include <windows.h>

// Hides a shown window from the system's painting for as long as the lock lives: its
// WS_VISIBLE style bit is cleared, so the system's painting finds nothing to paint while
// the window stays on the screen as it was, and the bit is set again when the lock ends
// (nothing is painted then; the caller draws). A lock on a window that is hidden, or already
// locked by an outer call, does nothing. Never hold one around a modal loop: the window
// counts as hidden for the whole of it.
class RedrawLock {
public:
    explicit RedrawLock(HWND window);
    ~RedrawLock();
    RedrawLock(const RedrawLock&) = delete;
    RedrawLock& operator=(const RedrawLock&) = delete;

private:
    HWND window_;
    bool held_;
};

// Answers WM_SETCURSOR for the window's own caption and frame with the cursor the system
// shows there (the arrow, or a sizing arrow over a sizing border). False for anything else
// (the client area, a child window, an error beep), which stays the system's to answer.
bool SetFrameCursor(HWND window, WPARAM wParam, LPARAM lParam);

// The WM_SYSCOMMAND that the system sends for a left press with this hit code: the move for
// the caption, the system menu for its icon; 0 for any other place.
WPARAM CaptionPressCommand(HWND window, WPARAM hit);

// Brings a pressed window to the front as the system does before it starts a move or the
// system menu; false when the window could not be made active, in which case the system
// starts nothing either.
bool ActivateForCaptionPress(HWND window);
