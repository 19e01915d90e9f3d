// Reads of the real screen from a program that the system scales.
//
// On a scaled display (125 %, 150 %) the system virtualizes a DPI-unaware program such as
// this one: it hands the program the cursor position, window places and sizes divided by the
// scale, while the screen's device context addresses real pixels. The program's windows stay
// unaware, and the system goes on stretching them; but every probe that reads the screen makes
// its reads inside a RealPixelReads scope, in which the calling thread runs in the
// per-monitor-aware context. So every reading is in real screen pixels, and the readings agree:
// the cursor position names the pixel whose colour is read, and the window is the one under it.
// Where the system lacks the switch or refuses it (Wine 8 refuses it, and scales nothing), the
// reads are the thread's usual ones.
#pragma once

#include <windows.h>

class RealPixelReads {
public:
    // Puts the calling thread in the per-monitor-aware context until the scope ends.
    RealPixelReads();
    // Gives the thread back the context it had before.
    ~RealPixelReads();
    RealPixelReads(const RealPixelReads&) = delete;
    RealPixelReads& operator=(const RealPixelReads&) = delete;

    // Makes the reads of the places and sizes of one of this program's own windows real as
    // well. Wine keeps those of a program's own unaware windows in the program's units in the
    // per-monitor-aware context (other programs' windows come real there), and gives them
    // real in the system-aware context; so for a window of this process, while the scope is
    // in effect, the thread moves to that context. True when it did: reads of the cursor made
    // before then should be made again, in the new context.
    bool ForOwnWindow(HWND window);

private:
    HANDLE previous_ = nullptr;  // the context before the scope; null when nothing was switched
};

// Real-pixel reads for the whole process, on from the start. The capture benchmark turns them
// off to time the tick without the switch.
void SetRealPixelReads(bool on);
