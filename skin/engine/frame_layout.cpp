/*
 * Places the parts of a skinned frame from the window's outer size and its client rectangle. The
 * caption band lies above the client, the left and right bands run down to the window's bottom,
 * and the bottom band lies between them. Inside the caption band, a bar holds buttons placed from
 * the right, then the icon and the text in whatever room is left. ButtonAt hit-tests a finished
 * layout.
 */
#include "frame_layout.h"

namespace frame {

namespace {

int Clamp(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

}  // namespace

FrameLayout LayOutFrame(const FrameInput& input) {
    FrameLayout layout;
    // Negative sizes count as zero, and the clamping below keeps right ≥ left and bottom ≥ top in
    // every band.
    const int width = input.width > 0 ? input.width : 0;
    const int height = input.height > 0 ? input.height : 0;
    // The client area as the system placed it, kept inside the window.
    Box client;
    client.left = Clamp(input.client.left, 0, width);
    client.top = Clamp(input.client.top, 0, height);
    client.right = Clamp(input.client.right, client.left, width);
    client.bottom = Clamp(input.client.bottom, client.top, height);

    layout.caption = {0, 0, width, client.top};
    layout.left = {0, client.top, client.left, height};
    layout.right = {client.right, client.top, width, height};
    layout.bottom = {client.left, client.bottom, client.right, height};
    // The top border is as thick as the side one; the bar lies between it and the client.
    layout.bar = {client.left, client.left < client.top ? client.left : client.top, client.right, client.top};
    // For a 300×200 window with client {4,30,296,196}, the bar is {4,4,296,30}, 26 pixels high.
    const Box& bar = layout.bar;

    const int cellWidth = input.buttonWidth > 0 ? input.buttonWidth : 0;
    const int cellHeight = input.buttonHeight > 0 ? input.buttonHeight : 0;
    // A cell larger than the bar is cut to fit it: with 23×21 cells and a 17-pixel bar, the box is
    // 23×17 and cellTop is 2.
    const int boxWidth = cellWidth < bar.width() ? cellWidth : bar.width();
    const int boxHeight = cellHeight < bar.height() ? cellHeight : bar.height();
    layout.cellLeft = (cellWidth - boxWidth) / 2;
    layout.cellTop = (cellHeight - boxHeight) / 2;
    int right = bar.right - kCaptionMargin;
    int leftmost = bar.right - kCaptionMargin;
    // Kinds the window lacks take no room. With bar.right 296 and 23-wide boxes, close gets
    // 271–294, maximise 246–269 after the extra gap, and minimise 223–246.
    for (int kind = kClose; kind < kButtonKinds; ++kind) {
        if (!input.hasButton[kind] || boxWidth == 0 || boxHeight == 0) continue;
        Box box{right - boxWidth, bar.top + (bar.height() - boxHeight) / 2, right, 0};
        box.bottom = box.top + boxHeight;
        // Once one button misses, every later kind stays empty as well.
        if (box.left < bar.left) break;  // no room left in the bar
        layout.buttons[kind] = box;
        leftmost = box.left;
        right = box.left - (kind == kClose ? kCaptionMargin : 0);
    }

    int textLeft = bar.left + kCaptionMargin;
    if (input.iconSize > 0 && input.iconSize <= bar.height()) {
        Box icon{bar.left + kCaptionMargin, bar.top + (bar.height() - input.iconSize) / 2, 0, 0};
        icon.right = icon.left + input.iconSize;
        icon.bottom = icon.top + input.iconSize;
        // An icon that would reach into the buttons is dropped, and the text then starts at the
        // bar's margin.
        if (icon.right <= leftmost) {
            layout.icon = icon;
            textLeft = icon.right + kCaptionMargin;
        }
    }
    layout.text = {textLeft, bar.top, leftmost - kCaptionMargin, bar.bottom};
    if (layout.text.right < layout.text.left) layout.text.right = layout.text.left;
    return layout;
}

int ButtonAt(const FrameLayout& layout, int x, int y) {
    for (int kind = kClose; kind < kButtonKinds; ++kind) {
        if (layout.buttons[kind].contains(x, y)) return kind;
    }
    return kNoButton;
}

}  // namespace frame
