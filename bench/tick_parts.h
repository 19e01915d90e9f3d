// The tick's parts, each timed in a loop of its own through the program's own code, and
// the process snapshot kinds side by side.
#pragma once

#include <windows.h>

#include <string>

#include "bench/clock_stats.h"

// The thirteen controls of the main window that a tick writes, in the order it writes them.
enum TickBox {
    kHandleBox, kClassBox, kTitleBox, kXBox, kYBox, kProcessBox, kRedBox, kGreenBox, kBlueBox, kColorBox,
    kSwatch, kWidthLabel, kHeightLabel, kTickBoxCount
};
extern const char* const kTickBoxNames[kTickBoxCount];

// What the last tick wrote: the text of each box and label, and the swatch's colour.
struct TickTexts {
    std::string text[kTickBoxCount];
    COLORREF color = 0;
};
TickTexts ReadBackTickTexts();

// Runs one tick over a target window of this benchmark and checks what it wrote: empty when
// all is right, else the first wrong reading.
std::string TickMisreadOf(HWND target, const char* title);

struct TickParts {
    Stats underCursor1, underCursor5, className, title, cursorXY, process, color, clientSize, writes, lookups;
    double sum = 0;  // of the medians of the parts one tick makes
};

// The parts over the window now under the cursor; the last tick's texts are written again
// for the writes.
TickParts MeasureTickParts();
void ReportTickParts(const TickParts& parts);

void ReportSnapshots();
