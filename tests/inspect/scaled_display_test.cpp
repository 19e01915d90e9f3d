// The probes on a scaled display. This test program is DPI-unaware, as the program is, so
// where the prefix's DPI is above 96 the system virtualizes it: it hands the program the
// cursor and window places divided by the scale, while the screen's pixels stay real. The
// program runs once per DPI setting (see tests/at-dpi.sh), and at every setting the probes
// must give real screen pixels that agree with each other: the pointer's real place, the
// colour of the pixel there, the window under that pixel (never 0 over a window) and its
// client size as it shows on the screen.
#include "inspect/probes.h"
#include "support/real_screen.h"
#include "support/test_windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace testing_support;

namespace {

constexpr char kWorkDir[] = SCALED_WORK_DIR;

// Another program's DPI-unaware window (probe_target.exe), at a place in its own units.
constexpr RECT kTargetPlace{800, 100, 1040, 260};
constexpr COLORREF kTargetFill = RGB(0x10, 0x20, 0x30);
// Windows of this program, in its units: a top-level window, a child covering it, and a
// smaller child below that one in Z order (the smallest-sibling walk takes it).
constexpr RECT kOwnPlace{20, 20, 620, 520};
constexpr RECT kCoverPlace{0, 0, 600, 500};
constexpr RECT kSmallPlace{300, 300, 360, 360};
constexpr COLORREF kCoverFill = RGB(0xC8, 0x28, 0x5A);
constexpr COLORREF kSmallFill = RGB(0x28, 0xC8, 0x5A);

// A place of this program's units on the real screen, as the system stretches it.
RECT RealPlace(const RECT& units) {
    return RECT{RealLength(units.left), RealLength(units.top), RealLength(units.right), RealLength(units.bottom)};
}

POINT Middle(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

std::string Text(POINT p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

std::string Text(COLORREF c) {
    return std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," + std::to_string(GetBValue(c));
}

std::string Text(const ScreenColor& c) {
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}

std::string Text(const ClientSize& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

std::string SizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

// The real client size of a window of this program's units.
std::string RealSizeText(const RECT& units) {
    return SizeText(RealLength(units.right - units.left), RealLength(units.bottom - units.top));
}

// What the probes must read with the pointer at one real screen point.
struct Expected {
    const char* name;
    POINT point;
    HWND window;
    COLORREF color;
    std::string clientSize;
};

class ScaledDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(pattern_.window(), nullptr) << "pattern_screen.exe did not show its window";
        ASSERT_TRUE(target_.started());
        target_window_ = WaitForWindowOf(target_.pid(), "VarnholtProbeTarget", nullptr, 5000);
        ASSERT_NE(target_window_, nullptr);
        PumpFor(300);
    }

    std::vector<Expected> Cases() const {
        const SIZE screen = RealScreenSize();
        const RECT small = RealPlace(OffsetPlace(kSmallPlace));
        // A point whose numbers lie inside the small child's place in program units but,
        // on a scaled display, outside its real place: a read that mixed the two would
        // take the small child there.
        const POINT mixed{RealLength(kOwnPlace.left) + 310, RealLength(kOwnPlace.top) + 310};
        const bool mixedInSmall = PtInRect(&small, mixed) != 0;
        const std::string screenSize = SizeText(screen.cx, screen.cy);
        return {
            {"pattern, top-left corner", {0, 0}, pattern_.window(), PatternColorAt({0, 0}), screenSize},
            {"pattern, top-right corner", {screen.cx - 1, 0}, pattern_.window(), PatternColorAt({screen.cx - 1, 0}),
             screenSize},
            {"pattern, bottom-left corner", {0, screen.cy - 1}, pattern_.window(),
             PatternColorAt({0, screen.cy - 1}), screenSize},
            {"pattern, bottom-right corner", {screen.cx - 1, screen.cy - 1}, pattern_.window(),
             PatternColorAt({screen.cx - 1, screen.cy - 1}), screenSize},
            {"pattern, inside", {1001, 777}, pattern_.window(), PatternColorAt({1001, 777}), screenSize},
            {"pattern, right", {1700, 600}, pattern_.window(), PatternColorAt({1700, 600}), screenSize},
            {"another program's unaware window", Middle(RealPlace(kTargetPlace)), target_window_, kTargetFill,
             RealSizeText(kTargetPlace)},
            // The smaller child lies below the covering one, so the pixel shows the covering one.
            {"this program's smaller child, below the covering one", Middle(small), small_.hwnd(), kCoverFill,
             RealSizeText(kSmallPlace)},
            {"this program's covering child", mixed, mixedInSmall ? small_.hwnd() : cover_.hwnd(), kCoverFill,
             RealSizeText(mixedInSmall ? kSmallPlace : kCoverPlace)},
        };
    }

    static RECT OffsetPlace(RECT r) {
        OffsetRect(&r, kOwnPlace.left, kOwnPlace.top);
        return r;
    }

    PatternScreen pattern_;
    ChildProcess target_{"probe_target.exe", std::to_string(kTargetPlace.left) + " " + std::to_string(kTargetPlace.top) +
                                                 " " + std::to_string(kTargetPlace.right - kTargetPlace.left) + " " +
                                                 std::to_string(kTargetPlace.bottom - kTargetPlace.top) +
                                                 " \"Scaled target\" 102030"};
    HWND target_window_ = nullptr;
    TestWindow own_{{kOwnPlace, WS_POPUP | WS_VISIBLE, 0, nullptr, kCoverFill, "Scaled own"}};
    // Siblings that clip each other, so that the Z order decides which one shows.
    TestWindow cover_{{kCoverPlace, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, own_.hwnd(), kCoverFill}};
    TestWindow small_{{kSmallPlace, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, own_.hwnd(), kSmallFill}};
};

TEST_F(ScaledDisplay, TheSystemScalesThisProgramAsTheSettingSays) {
    const SIZE real = RealScreenSize();
    const int dpi = ScaledForThisProgram() ? PrefixDpi() : 96;
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), MulDiv(real.cx, 96, dpi)) << "prefix DPI " << PrefixDpi();
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), MulDiv(real.cy, 96, dpi)) << "prefix DPI " << PrefixDpi();
}

TEST_F(ScaledDisplay, EveryReadingIsInRealPixelsAndAboutThePixelUnderThePointer) {
    const std::vector<Expected> cases = Cases();
    // The screen checked from outside Wine first: each case's pixel shows the colour the test
    // expects there, so the pattern and the windows are where the test believes them.
    const ScreenShot shot(kWorkDir);
    ASSERT_TRUE(shot.taken()) << "import -window root failed or gave another size";
    for (const Expected& c : cases) {
        ASSERT_EQ(Text(shot.PixelAt(c.point)), Text(c.color)) << c.name << " at " << Text(c.point);
    }

    for (const Expected& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + Text(c.point) + ", prefix DPI " + std::to_string(PrefixDpi()));
        ASSERT_TRUE(XdoMoveToReal(c.point, kWorkDir));
        EXPECT_EQ(Text(POINT{ReadCursorX(), ReadCursorY()}), Text(c.point));
        EXPECT_EQ(Text(ReadScreenColor()), Text(c.color));
        const HWND under = WindowUnderCursor();
        EXPECT_EQ(under, c.window) << "class " << ReadClassName(under);
        EXPECT_EQ(Text(ReadClientSize(WindowUnderCursor())), c.clientSize);
    }
}

TEST_F(ScaledDisplay, TheForegroundWindowsClientSizeIsItsRealSize) {
    SetForegroundWindow(own_.hwnd());
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == own_.hwnd(); }, 1000));
    EXPECT_EQ(Text(ReadClientSize(nullptr)), RealSizeText(kOwnPlace));
}

}  // namespace
