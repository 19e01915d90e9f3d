// The built program on a scaled display, driven from outside with real X11 input: the prefix's
// DPI is set above 96 (see tests/at-dpi.sh), so the system scales the program, and its readings
// must still name the real pixel under the pointer. A DPI-aware helper covers the screen with a
// pattern whose colour at each pixel tells that pixel's place.
#include "e2e/program_driver.h"
#include "support/real_screen.h"

#include <gtest/gtest.h>

#include <string>

using namespace e2e;
using testing_support::PatternColorAt;
using testing_support::PatternScreen;
using testing_support::PumpFor;
using testing_support::PumpUntil;
using testing_support::RealPixelThread;
using testing_support::RealScreenSize;
using testing_support::XdoMoveToReal;

namespace {

std::string Decimal(long value) { return std::to_string(value); }
std::string HandleText(HWND window) { return Decimal(static_cast<int>(reinterpret_cast<INT_PTR>(window))); }

// The colour on the screen at the middle of another program's window, read in real pixels.
COLORREF ScreenColorInTheMiddleOf(HWND window) {
    RealPixelThread real;
    RECT r{};
    GetWindowRect(window, &r);
    WindowDC screen(nullptr);
    return GetPixel(screen.get(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

TEST(ScaledDisplayFromOutside, CaptureShowsTheRealPositionAndThePatternsColourThere) {
    PatternScreen pattern;
    ASSERT_NE(pattern.window(), nullptr) << "pattern_screen.exe did not show its window";
    RunningCopy program;
    ASSERT_NE(program.window(), nullptr) << "Varnholt.exe did not show its main window";
    ASSERT_TRUE(program.settled()) << "the X server does not send the keyboard to the main window";

    // Real points on the pattern, away from the main window that the system stretches
    // around the middle of the screen; the bottom-right corner among them.
    const SIZE screen = RealScreenSize();
    const POINT points[] = {{300, 200}, {1600, 900}, {screen.cx - 1, screen.cy - 1}};
    ASSERT_TRUE(XdoMoveToReal(points[0], E2E_WORK_DIR));
    ASSERT_TRUE(StartCapture(program, Input::Real));
    for (const POINT& p : points) {
        SCOPED_TRACE("pointer at " + Decimal(p.x) + "," + Decimal(p.y) + ", prefix DPI " +
                     Decimal(testing_support::PrefixDpi()));
        ASSERT_TRUE(XdoMoveToReal(p, E2E_WORK_DIR));
        EXPECT_TRUE(WaitForText(program.Control("X编辑框"), Decimal(p.x), 1500)) << "X: " << program.Text("X编辑框");
        EXPECT_TRUE(WaitForText(program.Control("Y编辑框"), Decimal(p.y), 1500)) << "Y: " << program.Text("Y编辑框");
        PumpFor(100);  // one more tick, written whole with the pointer there

        const COLORREF expected = PatternColorAt(p);
        EXPECT_EQ(program.Text("R编辑框") + "," + program.Text("G编辑框") + "," + program.Text("B编辑框"),
                  Decimal(GetRValue(expected)) + "," + Decimal(GetGValue(expected)) + "," + Decimal(GetBValue(expected)));
        EXPECT_EQ(program.Text("颜色值编辑框"), Decimal(static_cast<long>(expected)));
        EXPECT_EQ(program.Text("句柄编辑框"), HandleText(pattern.window()));
        EXPECT_EQ(program.Text("宽标签"), "宽：" + Decimal(screen.cx));
        EXPECT_EQ(program.Text("高标签"), "高：" + Decimal(screen.cy));
        EXPECT_TRUE(PumpUntil([&] { return ScreenColorInTheMiddleOf(program.Control("图片框1")) == expected; }, 1000))
            << "the swatch shows " << std::hex << ScreenColorInTheMiddleOf(program.Control("图片框1"));
    }
}

}  // namespace
