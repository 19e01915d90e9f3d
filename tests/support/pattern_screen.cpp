// A second process for the tests: a DPI-aware window of class "VarnholtPattern" that covers
// the whole screen in real pixels with a colour that names each pixel's place:
//   red = x & 0xFF, green = y & 0xFF, blue = (x >> 8) | ((y >> 8) << 4)
// so a pixel read anywhere tells where it was read. The window lies at the bottom of the Z
// order and is shown without activation, so that windows made later lie above it.
//   pattern_screen [SECONDS]     ends after SECONDS (default 60) or when closed
#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

// The system's own value for per-monitor awareness (version 2); older headers lack it.
const HANDLE kPerMonitorAwareV2 = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4));

// The whole process aware of real pixels, with whatever call the system offers: the window
// must not be scaled, or its pixels would not be where their colour says.
void BecomeDpiAware() {
    HMODULE user32 = GetModuleHandleA("user32.dll");
    using SetContextFn = BOOL(WINAPI*)(HANDLE);
    using SetAwareFn = BOOL(WINAPI*)();
    auto setContext =
        reinterpret_cast<SetContextFn>(reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
    if (setContext && setContext(kPerMonitorAwareV2)) return;
    auto setAware = reinterpret_cast<SetAwareFn>(reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDPIAware")));
    if (setAware) setAware();
}

COLORREF PatternAt(int x, int y) {
    return RGB(x & 0xFF, y & 0xFF, ((x >> 8) & 0x0F) | (((y >> 8) & 0x0F) << 4));
}

HBITMAP g_pattern = nullptr;

// The pattern drawn once into a bitmap of the screen's size.
HBITMAP MakePattern(HDC reference, int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(reference, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) return nullptr;
    auto* pixels = static_cast<DWORD*>(bits);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const COLORREF c = PatternAt(x, y);
            // A 32-bit DIB pixel is 0x00rrggbb.
            pixels[static_cast<size_t>(y) * width + x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        }
    }
    return bitmap;
}

LRESULT CALLBACK PatternProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        HDC source = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(source, g_pattern);
        const RECT& r = ps.rcPaint;
        BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, source, r.left, r.top, SRCCOPY);
        SelectObject(source, old);
        DeleteDC(source);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

int main(int argc, char** argv) {
    BecomeDpiAware();
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    HDC screen = GetDC(nullptr);
    g_pattern = MakePattern(screen, width, height);
    ReleaseDC(nullptr, screen);
    if (!g_pattern) return 3;

    WNDCLASSA wc{};
    wc.lpfnWndProc = PatternProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "VarnholtPattern";
    RegisterClassA(&wc);
    HWND w = CreateWindowExA(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, wc.lpszClassName, "Varnholt pattern", WS_POPUP, 0, 0,
                             width, height, nullptr, nullptr, wc.hInstance, nullptr);
    if (!w) return 4;
    SetWindowPos(w, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    UpdateWindow(w);
    SetTimer(nullptr, 0, static_cast<UINT>(seconds > 0 ? seconds : 60) * 1000u, nullptr);  // a bounded life
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER && msg.hwnd == nullptr) break;
        DispatchMessageA(&msg);
    }
    DestroyWindow(w);
    DeleteObject(g_pattern);
    return 0;
}
