// The screen in real pixels, for tests that run on a scaled display (the prefix's LogPixels
// above 96). There the system virtualizes a DPI-unaware program such as a test program: it
// hands the cursor and window places over divided by the scale. These helpers read and drive
// the real screen independently of the program's own probes: the pointer is moved by real X11
// input, waits read the cursor in the per-monitor-aware thread context, and colours are checked
// in a screenshot taken from outside Wine. Every wait here is bounded.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "support/test_windows.h"

namespace testing_support {

// The prefix's DPI setting (HKCU\Control Panel\Desktop, LogPixels); 96 without one.
int PrefixDpi();

// True when the system virtualizes this (DPI-unaware) program: its screen reads smaller than
// the real one. Wine 8 never does; Wine 10 and Windows do above 96 DPI.
bool ScaledForThisProgram();

// A length of this program's units in real pixels on the scaled display, as the system
// stretches it; the length itself where nothing is scaled.
int RealLength(int units);

// While it lives, the calling thread reads in the per-monitor-aware context (where the
// system offers it), so the cursor, the screen size and other processes' window places come
// in real pixels.
class RealPixelThread {
public:
    RealPixelThread();
    ~RealPixelThread();
    RealPixelThread(const RealPixelThread&) = delete;
    RealPixelThread& operator=(const RealPixelThread&) = delete;

private:
    HANDLE previous_ = nullptr;
};

POINT RealCursorPos();
SIZE RealScreenSize();

// Moves the X pointer to a real screen point with xdotool (its status files go to the Unix
// folder workDir) and waits until Windows reports the cursor there steadily in real pixels.
bool XdoMoveToReal(POINT point, const std::string& workDir);

// The colour that pattern_screen.exe shows at a real screen point.
COLORREF PatternColorAt(POINT point);

// pattern_screen.exe, covering the screen with its pattern for as long as this object lives.
class PatternScreen {
public:
    PatternScreen();
    HWND window() const { return window_; }

private:
    ChildProcess process_;
    HWND window_ = nullptr;
};

// The whole X screen as the X server has it, taken with ImageMagick's import from outside
// Wine (status and image files go to the Unix folder workDir).
class ScreenShot {
public:
    explicit ScreenShot(const std::string& workDir);
    bool taken() const { return !rgb_.empty(); }
    // The pixel at a real screen point; CLR_INVALID outside the picture.
    COLORREF PixelAt(POINT point) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<unsigned char> rgb_;  // rows of red, green, blue bytes
};

}  // namespace testing_support
