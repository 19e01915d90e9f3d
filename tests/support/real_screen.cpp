/*
 * Reads and drives the screen in real pixels for tests that run on a scaled display. PrefixDpi and
 * ScaledForThisProgram decide how lengths stretch. RealPixelThread moves the calling thread into
 * the per-monitor-aware context while cursor and screen-size reads run. XdoMoveToReal moves the
 * pointer through xdotool via RunShell, then polls RealCursorPos until it settles. ScreenShot has
 * ImageMagick dump the root window into the shared work folder and keeps the picture only when its
 * size matches RealScreenSize.
 */
#include "support/real_screen.h"

#include <cstdlib>

namespace testing_support {
namespace {

// The system's value for per-monitor awareness (version 2); the headers of the Windows
// version the project builds for lack it.
const HANDLE kPerMonitorAwareV2 = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4));

using SetThreadContextFn = HANDLE(WINAPI*)(HANDLE);

// Looked up once and cached. It is null where user32 has no such export, so callers test it before
// calling.
SetThreadContextFn SetThreadContext() {
    static const auto fn = reinterpret_cast<SetThreadContextFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "SetThreadDpiAwarenessContext")));
    return fn;
}

// atoi reads the leading number of the version string, so "10.0" gives 10. It gives 0 where ntdll
// has no wine_get_version export.
int WineMajorVersion() {
    using VersionFn = const char*(CDECL*)();
    const auto version = reinterpret_cast<VersionFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version")));
    return version ? std::atoi(version()) : 0;
}

}  // namespace

int PrefixDpi() {
    DWORD dpi = 0;
    DWORD size = sizeof dpi;
    // RRF_RT_REG_DWORD rejects values of other types, so a missing value, a wrong type and a
    // stored 0 all give 96.
    if (RegGetValueA(HKEY_CURRENT_USER, "Control Panel\\Desktop", "LogPixels", RRF_RT_REG_DWORD, nullptr, &dpi,
                     &size) != ERROR_SUCCESS ||
        dpi == 0) {
        return 96;
    }
    return static_cast<int>(dpi);
}

bool ScaledForThisProgram() {
    const int wine = WineMajorVersion();
    // Major versions 1 to 9 never count as scaled. Version 0 (no export) and 10 upward count as
    // scaled whenever the DPI is not 96.
    return PrefixDpi() != 96 && (wine == 0 || wine >= 10);
}

// At 144 DPI, 100 units become MulDiv(100, 144, 96) = 150 real pixels.
int RealLength(int units) { return ScaledForThisProgram() ? MulDiv(units, PrefixDpi(), 96) : units; }

RealPixelThread::RealPixelThread() {
    // previous_ stays null when the export is missing or the call fails, and then the destructor
    // does nothing.
    if (SetThreadContextFn set = SetThreadContext()) previous_ = set(kPerMonitorAwareV2);
}

RealPixelThread::~RealPixelThread() {
    // A non-null previous_ means the lookup succeeded in the constructor, so the cached pointer is
    // non-null here too.
    if (previous_) SetThreadContext()(previous_);
}

POINT RealCursorPos() {
    // The guard lives until the return, so GetCursorPos runs in the per-monitor-aware context.
    RealPixelThread real;
    POINT p{};
    GetCursorPos(&p);
    return p;
}

SIZE RealScreenSize() {
    RealPixelThread real;
    return SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

bool XdoMoveToReal(POINT point, const std::string& workDir) {
    if (!RunShell("xdotool mousemove " + std::to_string(point.x) + " " + std::to_string(point.y), workDir)) {
        return false;
    }
    int steady = 0;
    return PumpUntil(
        [&] {
            const POINT p = RealCursorPos();
            // Two matching reads in a row are needed, with a 20 ms pause after the first, so a
            // momentary match does not end the wait early.
            steady = (p.x == point.x && p.y == point.y) ? steady + 1 : 0;
            if (steady == 1) Sleep(20);
            return steady >= 2;
        },
        1500);
}

COLORREF PatternColorAt(POINT p) {
    // The low 8 bits of x and y go to red and green, and bits 8 to 11 of each go to blue. For
    // (300, 5) this gives RGB(44, 5, 1).
    return RGB(p.x & 0xFF, p.y & 0xFF, ((p.x >> 8) & 0x0F) | (((p.y >> 8) & 0x0F) << 4));
}

PatternScreen::PatternScreen() : process_("pattern_screen.exe", "60") {
    if (!process_.started()) return;
    // window_ stays null when the process did not start or no window of that class appeared within
    // 5 s.
    window_ = WaitForWindowOf(process_.pid(), "VarnholtPattern", nullptr, 5000);
    // The pattern is drawn by the window's first paint.
    if (window_) PumpFor(200);
}

ScreenShot::ScreenShot(const std::string& workDir) {
    const SIZE screen = RealScreenSize();
    // The process id in the name keeps concurrent test programs from sharing one file in the same
    // folder.
    const std::string file = workDir + "/screen" + std::to_string(GetCurrentProcessId()) + ".rgb";
    if (!RunShell("import -window root -depth 8 rgb:" + file, workDir)) return;
    const std::string path = WindowsPathOf(file);
    KernelHandle handle(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.valid()) return;
    const size_t bytes = static_cast<size_t>(screen.cx) * screen.cy * 3;
    // One spare byte means a larger file reads bytes + 1 and fails the size check. For a 1920x1080
    // screen, bytes is 6,220,800.
    std::vector<unsigned char> rgb(bytes + 1);
    DWORD got = 0;
    ReadFile(handle.get(), rgb.data(), static_cast<DWORD>(rgb.size()), &got, nullptr);
    // The handle is closed first so that DeleteFileA is not blocked by it.
    handle.reset();
    DeleteFileA(path.c_str());
    // A picture of another size is not the screen these tests know.
    if (got != bytes) return;
    rgb.resize(bytes);
    rgb_ = std::move(rgb);
    width_ = screen.cx;
    height_ = screen.cy;
}

COLORREF ScreenShot::PixelAt(POINT p) const {
    if (p.x < 0 || p.y < 0 || p.x >= width_ || p.y >= height_) return CLR_INVALID;
    // Rows are packed, 3 bytes per pixel. On a 4-pixel-wide picture, (2, 1) starts at (1*4 + 2)*3
    // = 18.
    const size_t at = (static_cast<size_t>(p.y) * width_ + p.x) * 3;
    return RGB(rgb_[at], rgb_[at + 1], rgb_[at + 2]);
}

}  // namespace testing_support
