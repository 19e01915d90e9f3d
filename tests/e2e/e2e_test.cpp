// Each main path of a user through the built program, once, from outside: the program runs
// as a process of its own and gets real X11 input from xdotool, or input injected with
// keybd_event and SetCursorPos where xdotool does not deliver what a person types.
#include "e2e/program_driver.h"

#include <gtest/gtest.h>

#include <string>

using namespace e2e;
using testing_support::ChildProcess;
using testing_support::MiddleOf;
using testing_support::MoveCursorTo;
using testing_support::PumpFor;
using testing_support::PumpUntil;
using testing_support::PutClipboardText;
using testing_support::ReadClipboardText;
using testing_support::TestWindow;
using testing_support::WaitForWindowOf;

namespace {

// Points on the bare desktop, away from the centred main window (831,338 to 1089,741) and
// from the windows the tests put up at the right.
constexpr POINT kDesktopPoints[] = {{300, 200}, {420, 260}, {540, 320}};

std::string Decimal(long value) { return std::to_string(value); }
std::string HandleText(HWND window) { return Decimal(static_cast<int>(reinterpret_cast<INT_PTR>(window))); }

// A window of another program that the tests point at: probe_target.exe at a place of its own.
class ProbeTarget {
public:
    ProbeTarget(RECT place, const std::string& title)
        : title_(title),
          process_("probe_target.exe", Decimal(place.left) + " " + Decimal(place.top) + " " +
                                           Decimal(place.right - place.left) + " " + Decimal(place.bottom - place.top) +
                                           " \"" + title + "\"") {
        if (process_.started()) EndWithTheTestProgram(process_.process());
        window_ = WaitForWindowOf(process_.pid(), "VarnholtProbeTarget", title.c_str(), 5000);
    }
    HWND window() const { return window_; }

private:
    std::string title_;
    ChildProcess process_;
    HWND window_ = nullptr;
};

class ProgramFromOutside : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(program_.window(), nullptr) << "Varnholt.exe did not show its main window";
        ASSERT_TRUE(program_.settled()) << "the X server does not send the keyboard to the main window";
    }

    RunningCopy program_;
};

TEST_F(ProgramFromOutside, StartsInFrontWithTheFocusInTheKeyCodeBox) {
    EXPECT_EQ(GetForegroundWindow(), program_.window());
    EXPECT_EQ(program_.Focus(), program_.Control("编辑框1")) << "focus on control id " << GetDlgCtrlID(program_.Focus());
}

// Keys typed into the key-code box, and what the box shows afterwards.
struct TypedKey {
    Input input;
    const char* xdoKey;  // for Real
    BYTE virtualKey;     // for Injected
    const char* shown;
};

constexpr TypedKey kTypedKeys[] = {
    {Input::Real, "a", 0, "65"},                    // the code; the letter itself is refused
    {Input::Real, "Delete", 0, "6"},                // "46", then Delete takes the character after the caret
    {Input::Real, "F1", 0, "112"},                  // F1 without Alt is a key like any other
    {Input::Real, "KP_Subtract", 0, "189"},         // keypad minus shows the main row's minus
    // xdotool presses Num Lock around keypad point, so the box would end on Num Lock's 144.
    {Input::Injected, nullptr, VK_DECIMAL, "190"},
};

TEST_F(ProgramFromOutside, KeysInTheKeyCodeBoxShowTheirCodes) {
    HWND box = program_.Control("编辑框1");
    for (const TypedKey& k : kTypedKeys) {
        SCOPED_TRACE(k.shown);
        program_.Clear("编辑框1");
        ASSERT_TRUE(program_.BringToFront());
        ASSERT_EQ(program_.Focus(), box);
        if (k.input == Input::Real) {
            ASSERT_TRUE(Xdo(std::string("key ") + k.xdoKey));
        } else {
            InjectKey(k.virtualKey);
        }
        EXPECT_TRUE(WaitForText(box, k.shown, 1000)) << "shows " << program_.Text("编辑框1");
    }
}

TEST_F(ProgramFromOutside, AltF1StartsCaptureThatFollowsTheCursorAndAltF2FreezesIt) {
    const auto cursorShows = [&](POINT p) {
        return WaitForText(program_.Control("X编辑框"), Decimal(p.x), 1500) &&
               WaitForText(program_.Control("Y编辑框"), Decimal(p.y), 1500);
    };
    ASSERT_TRUE(XdoMoveTo(kDesktopPoints[0]));
    PumpFor(300);
    EXPECT_EQ(program_.Text("X编辑框"), "") << "no readings before Alt+F1";
    ASSERT_TRUE(StartCapture(program_, Input::Real));
    EXPECT_TRUE(cursorShows(kDesktopPoints[0]));
    EXPECT_EQ(program_.Text("编辑框1"), "18") << "the Alt of the chord reaches the focused key-code box";

    ASSERT_TRUE(XdoMoveTo(kDesktopPoints[1]));
    EXPECT_TRUE(cursorShows(kDesktopPoints[1])) << "readings follow the cursor";

    PressAltChord(Input::Real, VK_F2);
    PumpFor(200);  // a tick already under way may still write
    ASSERT_TRUE(XdoMoveTo(kDesktopPoints[2]));
    PumpFor(500);
    EXPECT_EQ(program_.Text("X编辑框"), Decimal(kDesktopPoints[1].x)) << "Alt+F2 freezes the readings";
    EXPECT_EQ(program_.Text("Y编辑框"), Decimal(kDesktopPoints[1].y));
}

// What capture reads over a window: one of another program, in its white, and one of this
// test program, in a colour of its own.
struct Reading {
    std::string className, title, process, width, height, red, green, blue, colorValue;
};

TEST_F(ProgramFromOutside, ReadsTheWindowUnderTheCursor) {
    constexpr COLORREF kTestWindowColor = RGB(200, 40, 90);
    ProbeTarget target({1300, 100, 1540, 260}, "E2E probe target");
    ASSERT_NE(target.window(), nullptr);
    TestWindow own({{1300, 400, 1500, 520}, WS_POPUP | WS_VISIBLE, 0, nullptr, kTestWindowColor, "E2E own window"});
    PumpFor(200);

    const struct {
        HWND window;
        Reading expected;
    } cases[] = {
        {target.window(),
         {"VarnholtProbeTarget", "E2E probe target", "probe_target.exe", "宽：240", "高：160", "255", "255", "255",
          "16777215"}},
        {own.hwnd(),
         {"VarnholtTestWindow", "E2E own window", "e2e_tests.exe", "宽：200", "高：120", "200", "40", "90",
          Decimal(200 + 40 * 256 + 90 * 65536)}},
    };
    ASSERT_TRUE(MoveCursorTo(MiddleOf(cases[0].window).x, MiddleOf(cases[0].window).y));
    ASSERT_TRUE(StartCapture(program_, Input::Injected));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.title);
        const POINT middle = MiddleOf(c.window);
        ASSERT_TRUE(MoveCursorTo(middle.x, middle.y));
        ASSERT_TRUE(WaitForText(program_.Control("句柄编辑框"), HandleText(c.window), 1500))
            << "handle box: " << program_.Text("句柄编辑框");
        // Every reading is written by one tick; the next ticks write the same.
        PumpFor(100);
        const Reading shown{program_.Text("类名编辑框"), program_.Text("标题编辑框"), program_.Text("进程编辑框"),
                            program_.Text("宽标签"),     program_.Text("高标签"),     program_.Text("R编辑框"),
                            program_.Text("G编辑框"),    program_.Text("B编辑框"),    program_.Text("颜色值编辑框")};
        EXPECT_EQ(shown.className, c.expected.className);
        EXPECT_EQ(shown.title, c.expected.title);
        EXPECT_EQ(shown.process, c.expected.process);
        EXPECT_EQ(shown.width, c.expected.width);
        EXPECT_EQ(shown.height, c.expected.height);
        EXPECT_EQ(shown.red + "," + shown.green + "," + shown.blue,
                  c.expected.red + "," + c.expected.green + "," + c.expected.blue);
        EXPECT_EQ(shown.colorValue, c.expected.colorValue);
        EXPECT_EQ(program_.Text("X编辑框"), Decimal(middle.x));
        EXPECT_EQ(program_.Text("Y编辑框"), Decimal(middle.y));
        // The swatch shows the colour on the screen.
        const POINT swatch = MiddleOf(program_.Control("图片框1"));
        const COLORREF expectedColor = static_cast<COLORREF>(std::stol(c.expected.colorValue));
        EXPECT_TRUE(PumpUntil(
            [&] {
                WindowDC screen(nullptr);
                return GetPixel(screen.get(), swatch.x, swatch.y) == expectedColor;
            },
            1000))
            << "swatch pixel " << std::hex << GetPixel(WindowDC(nullptr).get(), swatch.x, swatch.y);
    }
}

TEST_F(ProgramFromOutside, ACopyClickPutsTheFrozenReadingOnTheClipboard) {
    ProbeTarget target({1300, 600, 1540, 760}, "E2E copy target");
    ASSERT_NE(target.window(), nullptr);
    ASSERT_TRUE(PutClipboardText("before the copy"));
    ASSERT_TRUE(XdoMoveTo(MiddleOf(target.window())));
    ASSERT_TRUE(StartCapture(program_, Input::Injected));
    ASSERT_TRUE(WaitForText(program_.Control("标题编辑框"), "E2E copy target", 1500));
    PressAltChord(Input::Injected, VK_F2);
    PumpFor(200);

    // The program in front before the click: under Wine, the activation that a click on an
    // inactive window brings resets the modifier keys to the X server's state a moment later,
    // and it can drop the Ctrl of the program's own Ctrl+C, so the box gets a plain "c".
    ASSERT_TRUE(program_.BringToFront());
    ASSERT_TRUE(XdoClickOn(program_.Control("标题按钮")));
    EXPECT_TRUE(PumpUntil([&] { return ReadClipboardText() == "E2E copy target"; }, 2000))
        << "clipboard: " << ReadClipboardText() << ", title box: " << program_.Text("标题编辑框");
    EXPECT_EQ(program_.Focus(), program_.Control("标题编辑框")) << "the focus stays in the copied box";
}

TEST_F(ProgramFromOutside, TheContactWindowOpensFromItsButtonAndEscClosesOnlyIt) {
    ASSERT_TRUE(XdoClickOn(program_.Control("按钮1")));
    HWND contact = WaitForWindowOf(program_.pid(), "VarnholtContact", "联系方式！", 3000);
    ASSERT_NE(contact, nullptr);
    RECT r{};
    GetWindowRect(contact, &r);
    EXPECT_EQ(r.left, 845);
    EXPECT_EQ(r.top, 499);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindowEnabled(program_.window()); }, 1000)) << "the main window is disabled";
    EXPECT_TRUE(PumpUntil([&] { return GetForegroundWindow() == contact; }, 1000));
    // Wine hands a key to the window with the keyboard focus in Windows' sense, whichever of
    // the program's X windows the X server sent it to.
    ASSERT_EQ(program_.Focus(), contact);
    ASSERT_TRUE(Xdo("key Escape"));
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(contact); }, 2000));
    EXPECT_TRUE(IsWindowEnabled(program_.window()));
    EXPECT_EQ(program_.WaitForExit(300), static_cast<DWORD>(STILL_ACTIVE)) << "Esc in the contact window ends only it";
}

TEST_F(ProgramFromOutside, EscEndsTheProgramWithExitCodeZero) {
    ASSERT_TRUE(program_.BringToFront());
    ASSERT_TRUE(Xdo("key Escape"));
    EXPECT_EQ(program_.WaitForExit(5000), 0u);
}

// A second copy started while the first runs: the first holds Alt+F1 and Alt+F2, so the
// second copy's capture never starts, even with the second copy in front; the first copy's
// capture goes on all the same.
TEST_F(ProgramFromOutside, ASecondCopyGetsNoHotkeysAndTheFirstKeepsThem) {
    RunningCopy second;
    ASSERT_NE(second.window(), nullptr);
    ASSERT_TRUE(second.settled());
    ASSERT_NE(second.window(), program_.window());
    ASSERT_TRUE(XdoMoveTo(kDesktopPoints[0]));
    ASSERT_TRUE(second.BringToFront());
    ASSERT_TRUE(StartCapture(program_, Input::Real)) << "the first copy's capture did not start";
    EXPECT_EQ(second.Text("编辑框1"), "18") << "the chord was typed into the second copy";

    ASSERT_TRUE(XdoMoveTo(kDesktopPoints[1]));
    EXPECT_TRUE(WaitForText(program_.Control("X编辑框"), Decimal(kDesktopPoints[1].x), 1500));
    PressAltChord(Input::Real, VK_F1);
    PumpFor(500);
    for (const char* box : {"句柄编辑框", "X编辑框", "Y编辑框", "类名编辑框"}) {
        EXPECT_EQ(second.Text(box), "") << box << " of the second copy";
    }
    EXPECT_EQ(second.WaitForExit(0), static_cast<DWORD>(STILL_ACTIVE));
}

}  // namespace
