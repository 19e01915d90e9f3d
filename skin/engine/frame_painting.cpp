/*
 * Paints a skinned frame in three steps. The window's rectangles, style and icon become a layout,
 * and the frame's pixels are composed into a top-down 32-bit DIB section. The icon and the caption
 * text are then drawn over those pixels with GDI, and the bitmap is copied to the window DC with
 * the client area clipped out. The text's colour is chosen from the pixels composed behind it, so
 * composing must come first.
 */
#include "frame_painting.h"

#include "common/raii.h"

namespace {

// Tries the window's small icon, then its big one, then the class's small and large icons; the
// result is null when none is set.
HICON SmallIconOf(HWND window) {
    auto icon = reinterpret_cast<HICON>(SendMessageA(window, WM_GETICON, ICON_SMALL, 0));
    if (!icon) icon = reinterpret_cast<HICON>(SendMessageA(window, WM_GETICON, ICON_BIG, 0));
    if (!icon) icon = reinterpret_cast<HICON>(GetClassLongPtrA(window, GCLP_HICONSM));
    if (!icon) icon = reinterpret_cast<HICON>(GetClassLongPtrA(window, GCLP_HICON));
    return icon;
}

class MemoryDC {
public:
    MemoryDC() : dc_(CreateCompatibleDC(nullptr)) {}
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;
    ~MemoryDC() {
        if (dc_) DeleteDC(dc_);
    }
    HDC get() const { return dc_; }

private:
    HDC dc_;
};

// The text buffer and HasGlyphsFor's glyph array share this length, so HasGlyphsFor needs a length
// of at most 256; GetWindowTextW with this count returns at most 255.
constexpr int kCaptionTextLimit = 256;

// True when the font selected into the DC has a glyph for every character of the text.
bool HasGlyphsFor(HDC dc, const wchar_t* text, int length) {
    WORD glyphs[kCaptionTextLimit];
    // Missing glyphs come back as 0xFFFF; a failed call answers true, so the caption font is kept.
    if (GetGlyphIndicesW(dc, text, length, glyphs, GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR) return true;
    for (int i = 0; i < length; ++i) {
        if (glyphs[i] == 0xFFFF) return false;
    }
    return true;
}

// The system's caption font; when it lacks a character of the text (under Wine 10 the
// caption font is Tahoma, with no Chinese font linked to it), a font of the same size for
// the character set of the system's code page, for which the font mapper picks a face that
// has those characters.
HFONT CaptionFontFor(HDC dc, const LOGFONTW& caption, const wchar_t* text, int length) {
    HFONT font = CreateFontIndirectW(&caption);
    if (!font) return nullptr;
    // The font is selected only for the test, then deselected; the caller owns whichever font is
    // returned.
    const HGDIOBJ old = SelectObject(dc, font);
    const bool complete = HasGlyphsFor(dc, text, length);
    SelectObject(dc, old);
    CHARSETINFO charset{};
    // With TCI_SRCCODEPAGE, the code page itself travels in the pointer argument; when no
    // character set matches it, the caption font is kept.
    if (complete || !TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<UINT_PTR>(GetACP())), &charset,
                                          TCI_SRCCODEPAGE)) {
        return font;
    }
    LOGFONTW fallback = caption;
    fallback.lfFaceName[0] = L'\0';
    fallback.lfCharSet = static_cast<BYTE>(charset.ciCharset);
    // The caption font is deleted only once the fallback exists; otherwise it is returned despite
    // its missing glyphs.
    if (HFONT other = CreateFontIndirectW(&fallback)) {
        DeleteObject(font);
        return other;
    }
    return font;
}

// The window's text in the system's caption font, in the skin's caption-text colour unless
// that would not be readable on the caption drawn behind it.
void DrawCaptionText(HWND window, HDC dc, const skin_format::Skin& skin, const WindowFrame& f,
                     const frame::Canvas& canvas, bool active) {
    const frame::Box& box = f.layout.text;
    wchar_t text[kCaptionTextLimit];
    const int length = box.empty() ? 0 : GetWindowTextW(window, text, kCaptionTextLimit);
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (length <= 0 || !SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return;
    GdiObject<HFONT> font(CaptionFontFor(dc, metrics.lfCaptionFont, text, length));
    if (!font.get()) return;
    const HGDIOBJ oldFont = SelectObject(dc, font.get());
    const std::uint32_t wanted = skin.palette[active ? skin_format::kCaptionText : skin_format::kCaptionTextInactive];
    // The background is the mean of the composed pixels under the text box; the icon does not
    // count, since the text box starts right of it.
    SetTextColor(dc, frame::ReadableTextColor(wanted, frame::AverageColor(canvas, box)));
    SetBkMode(dc, TRANSPARENT);
    RECT r{box.left, box.top, box.right, box.bottom};
    DrawTextW(dc, text, length, &r, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    // The old font goes back into the DC before GdiObject deletes the caption font at the end of
    // the scope.
    SelectObject(dc, oldFont);
}

}  // namespace

bool ReadWindowFrame(HWND window, const skin_format::Skin& skin, bool withIcon, WindowFrame& f) {
    RECT outer, client;
    POINT clientOrigin{0, 0};
    if (!GetWindowRect(window, &outer) || !GetClientRect(window, &client) || !ClientToScreen(window, &clientOrigin)) {
        return false;
    }
    const LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE);
    const bool systemMenu = (style & WS_SYSMENU) != 0;
    frame::FrameInput in;
    in.width = outer.right - outer.left;
    in.height = outer.bottom - outer.top;
    // GetClientRect counts from 0,0, so the client's screen origin minus the window's corner
    // places it in the window: a window at (100,50) with its client at (104,80), sized 292×166,
    // gives {4,30,296,196}.
    in.client.left = clientOrigin.x - outer.left;
    in.client.top = clientOrigin.y - outer.top;
    in.client.right = in.client.left + client.right;
    in.client.bottom = in.client.top + client.bottom;
    // Each button needs WS_SYSMENU; maximise and minimise also need their own style bits.
    in.hasButton[frame::kClose] = systemMenu;
    in.hasButton[frame::kMaximize] = systemMenu && (style & WS_MAXIMIZEBOX);
    in.hasButton[frame::kMinimize] = systemMenu && (style & WS_MINIMIZEBOX);
    f.icon = systemMenu && withIcon ? SmallIconOf(window) : nullptr;
    in.iconSize = f.icon ? GetSystemMetrics(SM_CXSMICON) : 0;
    const skin_format::Picture& strip = skin.picture(skin_format::kPartCaptionButtons);
    // A strip of zero size gives zero-sized cells, and so no buttons.
    in.buttonWidth = strip.width / skin_format::kButtonGlyphs;
    in.buttonHeight = strip.height / skin_format::kButtonStates;
    f.origin = {outer.left, outer.top};
    f.width = in.width;
    f.height = in.height;
    f.maximized = (style & WS_MAXIMIZE) != 0;
    f.layout = frame::LayOutFrame(in);
    return f.width > 0 && f.height > 0;
}

void PaintWindowFrame(HWND window, const skin_format::Skin& skin, const frame::FrameLook& look) {
    WindowFrame f;
    if (!IsWindowVisible(window) || !ReadWindowFrame(window, skin, true, f)) return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = f.width;
    info.bmiHeader.biHeight = -f.height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    GdiObject<HBITMAP> picture(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    MemoryDC memory;
    if (!picture.get() || !bits || !memory.get()) return;
    // The canvas points straight into the DIB's bits, so composing writes the very bitmap that is
    // selected and copied below.
    const frame::Canvas canvas{static_cast<std::uint32_t*>(bits), f.width, f.height};
    frame::ComposeFrame(canvas, f.layout, skin, look);

    const HGDIOBJ oldBitmap = SelectObject(memory.get(), picture.get());
    if (f.icon && !f.layout.icon.empty()) {
        DrawIconEx(memory.get(), f.layout.icon.left, f.layout.icon.top, f.icon, f.layout.icon.width(),
                   f.layout.icon.height(), 0, nullptr, DI_NORMAL);
    }
    DrawCaptionText(window, memory.get(), skin, f, canvas, look.active);
    if (HDC dc = GetWindowDC(window)) {
        const frame::FrameLayout& l = f.layout;
        // The rectangle bounded by the inner edges of the side, caption and bottom bands is the
        // client, clipped out so that the copy covers only the frame; window DC coordinates start
        // at the window's top-left corner, as the canvas does.
        ExcludeClipRect(dc, l.left.right, l.caption.bottom, l.right.left, l.bottom.top);
        BitBlt(dc, 0, 0, f.width, f.height, memory.get(), 0, 0, SRCCOPY);
        ReleaseDC(window, dc);
    }
    // The bitmap is deselected before the memory DC and then the bitmap are destroyed.
    SelectObject(memory.get(), oldBitmap);
}
