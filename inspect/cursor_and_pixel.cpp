#include "common/raii.h"
#include "inspect/probes.h"
#include "inspect/real_pixels.h"

namespace {

POINT CursorPos() {
    RealPixelReads real;
    POINT p{};
    GetCursorPos(&p);
    return p;
}

}  // namespace

ScreenColor ColorFromPixel(COLORREF pixel) {
    return ScreenColor{static_cast<int>(pixel & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
                       static_cast<int>((pixel >> 16) & 0xFF)};
}

ScreenColor ReadScreenColor() {
    // The screen's device context addresses real pixels in every context, so the cursor is
    // read in real pixels too.
    RealPixelReads real;
    WindowDC screen(nullptr);
    POINT p{};
    GetCursorPos(&p);
    return ColorFromPixel(GetPixel(screen.get(), p.x, p.y));
}

int ReadCursorX() { return CursorPos().x; }

int ReadCursorY() { return CursorPos().y; }
