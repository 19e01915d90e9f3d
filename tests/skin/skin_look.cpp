/*
 * Checks a skinned window's frame on the screen against the skin file's own pictures and palette.
 * SkinFile reads and parses the skin file once and keeps its bytes for the pictures. ScreenGrab
 * copies a screen rectangle into 0x00RRGGBB pixels, and ReadFrameParts finds the caption buttons
 * by asking the window's own hit test. The comparison helpers blend picture pixels over caption
 * colours with Over, match them against ScreenGrab::At, and return gtest results that name the
 * first difference. A grab holds the screen as it was when it was made, so it must be taken after
 * what it checks has been painted.
 */
#include "skin_look.h"

#include "common/raii.h"

#include <cmath>
#include <cstdio>

namespace skin_look {

namespace {

// Reads the whole file in 64 KB pieces, sharing read and write so that a file another process
// still has open can be read; gives "" when the file cannot be opened.
std::string WholeFileOf(const std::string& path) {
    std::string bytes;
    KernelHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return bytes;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    return bytes;
}

// Asks the window which frame part lies at a screen point. The bounded send gives up on a hung
// window after one second, and when the send fails the answer stays HTNOWHERE.
LRESULT HitAt(HWND window, int x, int y) {
    DWORD_PTR hit = HTNOWHERE;
    SendMessageTimeoutA(window, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_ABORTIFHUNG, 1000, &hit);
    return static_cast<LRESULT>(hit);
}

// Turns an sRGB channel into linear light: 0..255 is scaled to 0..1, the low end is divided
// linearly and the rest follows the 2.4 power curve; 255 gives 1.0 and 0 gives 0.
double Linear(unsigned channel) {
    const double c = channel / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Relative luminance of a 0x00RRGGBB pixel, with green weighted most; white gives 1.0 and black
// gives 0.
double Luminance(Pixel p) {
    return 0.2126 * Linear((p >> 16) & 0xFF) + 0.7152 * Linear((p >> 8) & 0xFF) + 0.0722 * Linear(p & 0xFF);
}

}  // namespace

// The pictures the parse fills in point into bytes_, so bytes_ must outlive skin_; that is why
// copying is deleted.
SkinFile::SkinFile(const std::string& windowsPath) : bytes_(WholeFileOf(windowsPath)) {
    valid_ = skin_format::ParseSkin(reinterpret_cast<const unsigned char*>(bytes_.data()), bytes_.size(), "", skin_);
}

// A COLORREF is 0x00BBGGRR, so red and blue are swapped: 0x00332211 becomes 0x00112233.
Pixel SkinFile::palette(skin_format::PaletteRole role) const {
    const std::uint32_t c = skin_.palette[role];  // COLORREF
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

ScreenGrab::ScreenGrab(const RECT& area) : area_(area) {
    const int width = area.right - area.left, height = area.bottom - area.top;
    // An empty or inverted area leaves no pixels, so valid() is false and At answers 0xFFFFFFFF
    // everywhere.
    if (width <= 0 || height <= 0) return;
    WindowDC screen(nullptr);
    HDC memory = CreateCompatibleDC(screen.get());
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // The negative height makes the DIB top-down, so row 0 of bits is the area's top row, which is
    // how At and SaveBitmap index it.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    GdiObject<HBITMAP> dib(CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (memory && dib.get() && bits) {
        const HGDIOBJ old = SelectObject(memory, dib.get());
        if (BitBlt(memory, 0, 0, width, height, screen.get(), area.left, area.top, SRCCOPY)) {
            // Makes the batched BitBlt finish before its bits are read from memory.
            GdiFlush();
            const auto* source = static_cast<const Pixel*>(bits);
            pixels_.assign(source, source + static_cast<size_t>(width) * height);
            // The top byte of a 32-bit DIB holds no colour. Clearing it lets grabbed pixels equal
            // composed 0x00RRGGBB values and keeps them distinct from At's 0xFFFFFFFF.
            for (Pixel& p : pixels_) p &= 0x00FFFFFFu;
        }
        // The old bitmap goes back into the DC before the DC is deleted; dib frees the section
        // when it goes out of scope.
        SelectObject(memory, old);
    }
    if (memory) DeleteDC(memory);
}

Pixel ScreenGrab::At(int x, int y) const {
    // Takes screen coordinates. The outside answer has its top byte set, so it never equals a
    // grabbed pixel.
    if (x < area_.left || x >= area_.right || y < area_.top || y >= area_.bottom || pixels_.empty()) return 0xFFFFFFFFu;
    return pixels_[static_cast<size_t>(y - area_.top) * (area_.right - area_.left) + (x - area_.left)];
}

bool ScreenGrab::SaveBitmap(const std::string& windowsPath) const {
    const int width = area_.right - area_.left, height = area_.bottom - area_.top;
    if (pixels_.empty()) return false;
    // BMP rows of 3 bytes per pixel are padded to a multiple of 4: a width of 5 gives 15 bytes,
    // rounded up to 16.
    const int stride = (width * 3 + 3) & ~3;
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(stride) * height;
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height;  // bottom row first
    info.biPlanes = 1;
    info.biBitCount = 24;
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
    bytes.append(reinterpret_cast<const char*>(&info), sizeof info);
    // The grab is stored top row first, but a BMP with a positive height wants the bottom row
    // first, so rows are written from the last one up, each pixel as blue, green, red.
    for (int y = height - 1; y >= 0; --y) {
        std::string row(static_cast<size_t>(stride), '\0');
        for (int x = 0; x < width; ++x) {
            const Pixel p = pixels_[static_cast<size_t>(y) * width + x];
            row[x * 3] = static_cast<char>(p & 0xFF);
            row[x * 3 + 1] = static_cast<char>((p >> 8) & 0xFF);
            row[x * 3 + 2] = static_cast<char>((p >> 16) & 0xFF);
        }
        bytes += row;
    }
    KernelHandle out(CreateFileA(windowsPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    return out.valid() && WriteFile(out.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

// One pass along the caption's middle row gives each part's first and last column, and a second
// pass down the middle column of that span gives its top and bottom. Boxes are half-open: hits on
// columns 100 to 117 scan column 108 and give left 100, right 118. A part that no hit finds keeps
// the box it had. Returns false only when the window's rectangles cannot be read.
bool ReadFrameParts(HWND window, FrameParts& p) {
    RECT client;
    POINT origin{0, 0};
    if (!GetWindowRect(window, &p.window) || !GetClientRect(window, &client) || !ClientToScreen(window, &origin)) {
        return false;
    }
    // GetClientRect's origin is 0,0, so its right and bottom are the client size.
    p.client = {origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
    p.border = p.client.left - p.window.left;
    struct Part {
        LRESULT hit;
        RECT* box;
        int first = -1, last = -1;
    } parts[] = {{HTCLOSE, &p.close}, {HTMINBUTTON, &p.minimize}, {HTMAXBUTTON, &p.maximize}, {HTSYSMENU, &p.systemMenu}};
    // Across the middle of the caption bar, then down the middle of each part found.
    const int row = (p.barTop() + p.barBottom()) / 2;
    for (int x = p.window.left; x < p.window.right; ++x) {
        const LRESULT hit = HitAt(window, x, row);
        for (Part& part : parts) {
            if (hit != part.hit) continue;
            if (part.first < 0) part.first = x;
            part.last = x;
        }
    }
    for (Part& part : parts) {
        if (part.first < 0) continue;
        const int column = (part.first + part.last) / 2;
        int top = -1, bottom = -1;
        // Only the rows above the client area are asked.
        for (int y = p.window.top; y < p.client.top; ++y) {
            if (HitAt(window, column, y) != part.hit) continue;
            if (top < 0) top = y;
            bottom = y;
        }
        if (top >= 0) *part.box = {part.first, top, part.last + 1, bottom + 1};
    }
    return true;
}

Pixel PictureAt(const skin_format::Picture& picture, int x, int y) {
    // Each pixel is four bytes (blue, green, red, alpha) in rows of picture.width; the result is
    // 0xAARRGGBB.
    const unsigned char* p = picture.bgra + 4 * (static_cast<size_t>(y) * picture.width + x);
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<Pixel>(p[3]) << 24);
}

// Each channel is s·a + b·(255−a) over 255, rounded: alpha 128 with source 255 over 0 gives
// (32640+127)/255 = 128. Alpha 255 gives the source and 0 the background; the result's top byte is
// 0.
Pixel Over(Pixel source, Pixel background) {
    const unsigned alpha = source >> 24;
    Pixel mixed = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const unsigned s = (source >> shift) & 0xFF, b = (background >> shift) & 0xFF;
        mixed |= ((s * alpha + b * (255 - alpha) + 127) / 255) << shift;
    }
    return mixed;
}

std::vector<Pixel> PictureColumn(const skin_format::Picture& picture, int x, Pixel background) {
    std::vector<Pixel> column;
    for (int y = 0; y < picture.height; ++y) column.push_back(Over(PictureAt(picture, x, y), background));
    return column;
}

std::vector<Pixel> PictureRow(const skin_format::Picture& picture, int y, Pixel background) {
    std::vector<Pixel> row;
    for (int x = 0; x < picture.width; ++x) row.push_back(Over(PictureAt(picture, x, y), background));
    return row;
}

// A greedy walk in which at only moves forward and stays on a match, so source pixels may repeat
// or be skipped. Source A B C matches A A B C C, but A C B fails at B because at is already past
// it. The end checks keep the first and last pixels from being skipped.
testing::AssertionResult IsStretchedFrom(const std::vector<Pixel>& shown, const std::vector<Pixel>& source) {
    if (shown.empty() || source.empty()) return testing::AssertionFailure() << "nothing to compare";
    if (shown.front() != source.front()) {
        return testing::AssertionFailure() << "starts with " << Hex(shown.front()) << ", not " << Hex(source.front());
    }
    if (shown.back() != source.back()) {
        return testing::AssertionFailure() << "ends with " << Hex(shown.back()) << ", not " << Hex(source.back());
    }
    size_t at = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        while (at < source.size() && source[at] != shown[i]) ++at;
        if (at == source.size()) {
            return testing::AssertionFailure() << "pixel " << i << " (" << Hex(shown[i])
                                               << ") is not the picture's, in the picture's order";
        }
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult ShowsButtonCell(const ScreenGrab& grab, const RECT& box, const skin_format::Picture& strip,
                                         int glyph, int state, const std::function<Pixel(int y)>& captionAt) {
    // The strip is a grid of equal cells, kButtonGlyphs across by kButtonStates down; the integer
    // division drops any remainder.
    const int cellWidth = strip.width / skin_format::kButtonGlyphs, cellHeight = strip.height / skin_format::kButtonStates;
    const int width = box.right - box.left, height = box.bottom - box.top;
    if (width <= 0 || height <= 0 || width > cellWidth || height > cellHeight) {
        return testing::AssertionFailure() << "a button box of " << width << "x" << height << " for cells of "
                                           << cellWidth << "x" << cellHeight;
    }
    std::string firstMismatch;
    // Every offset at which the box fits inside the cell is tried, and the first exact match
    // succeeds; a cell 20 wide for a box 18 wide gives left cuts 0, 1 and 2.
    for (int cutTop = 0; cutTop <= cellHeight - height; ++cutTop) {
        for (int cutLeft = 0; cutLeft <= cellWidth - width; ++cutLeft) {
            bool same = true;
            for (int y = 0; y < height && same; ++y) {
                for (int x = 0; x < width && same; ++x) {
                    const Pixel cell = PictureAt(strip, glyph * cellWidth + cutLeft + x, state * cellHeight + cutTop + y);
                    const Pixel expected = Over(cell, captionAt(box.top + y));
                    const Pixel shown = grab.At(box.left + x, box.top + y);
                    if (shown == expected) continue;
                    same = false;
                    // Only the first mismatch of the first cut tried is kept for the message.
                    if (firstMismatch.empty()) {
                        firstMismatch = "at " + std::to_string(x) + "," + std::to_string(y) + " of the box: " + Hex(shown) +
                                        " instead of " + Hex(expected);
                    }
                }
            }
            if (same) return testing::AssertionSuccess();
        }
    }
    return testing::AssertionFailure() << "the box does not show cell " << glyph << "," << state
                                       << " at any cut (first cut: " << firstMismatch << ")";
}

// The lighter luminance plus 0.05 over the darker plus 0.05: 1 for equal colours, up to 21 for
// black against white (1.05 / 0.05).
double ContrastRatio(Pixel a, Pixel b) {
    const double la = Luminance(a), lb = Luminance(b);
    return la > lb ? (la + 0.05) / (lb + 0.05) : (lb + 0.05) / (la + 0.05);
}

testing::AssertionResult ShowsReadableText(const ScreenGrab& grab, const RECT& box,
                                           const std::function<Pixel(int y)>& captionAt, int minimumInk) {
    int ink = 0;
    double strongest = 1.0;
    for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x) {
            const double contrast = ContrastRatio(grab.At(x, y), captionAt(y));
            if (contrast >= 3.0) ++ink;
            if (contrast > strongest) strongest = contrast;
        }
    }
    // Both bounds must hold: enough pixels at a contrast of 3 or more, and at least one at 4.5 or
    // more; an empty box reports a strongest contrast of 1.
    if (ink >= minimumInk && strongest >= 4.5) return testing::AssertionSuccess();
    return testing::AssertionFailure() << ink << " pixels of text stand out, the strongest by a contrast of " << strongest;
}

std::string Hex(Pixel p) {
    char text[16];
    // Only the 24 colour bits are printed, so At's 0xFFFFFFFF shows as #FFFFFF.
    std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(p & 0xFFFFFF));
    return text;
}

}  // namespace skin_look
