// Where the parts of a skinned window frame go: the caption band with its icon, text and
// buttons, and the three frame bands around the client area. Plain C++ over numbers, so
// that tests and the build machine's fuzzer can use it without Windows.
//
// The frame keeps the system's own non-client metrics: everything is placed from the
// window's size and its client rectangle as the system laid them out, and the skin's
// pictures are fitted into those places (see frame_pixels.h).
#pragma once

namespace frame {

// A rectangle in window coordinates (0,0 is the window's top-left corner); right and bottom
// lie outside it.
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right > left ? right - left : 0; }
    int height() const { return bottom > top ? bottom - top : 0; }
    bool empty() const { return width() == 0 || height() == 0; }
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// The caption buttons, right to left.
enum ButtonKind { kClose, kMaximize, kMinimize, kButtonKinds };
constexpr int kNoButton = -1;

struct FrameInput {
    int width = 0, height = 0;        // the window's outer size
    Box client;                        // its client area
    bool hasButton[kButtonKinds] = {};  // the caption buttons the window shows
    int iconSize = 0;                  // the small icon's side, 0 without an icon
    int buttonWidth = 0, buttonHeight = 0;  // one cell of the skin's button strip
};

struct FrameLayout {
    Box caption;  // the whole band above the client area, top border included
    Box bar;      // the caption bar proper, where the icon, text and buttons sit
    Box left, right, bottom;  // the frame beside and below the client area
    Box icon;                 // empty without an icon
    Box text;                 // where the caption text is drawn; may be empty
    Box buttons[kButtonKinds];  // empty for a button the window lacks or that does not fit
    // Where a button's box starts within its strip cell: a bar lower than a cell cuts the
    // cell evenly at top and bottom, a narrower one at both sides.
    int cellLeft = 0, cellTop = 0;
};

// Gap between the caption bar's edges and its icon, text and buttons, and between the close
// button and the others, in pixels.
constexpr int kCaptionMargin = 2;

FrameLayout LayOutFrame(const FrameInput& input);

// The button under a point of the window, or kNoButton.
int ButtonAt(const FrameLayout& layout, int x, int y);

}  // namespace frame
