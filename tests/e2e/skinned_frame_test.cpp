// The skinned frames of the built program, from outside: screen grabs of the main window
// and the contact window, active and inactive, compared with the skin file's pictures, and
// the caption's behaviour under real X11 input (hot and pressed buttons, minimise and
// restore, moving by the caption, the system menu). Every grab is also saved as a BMP file
// in the work folder, for a person to look at. (The close button and Alt+F4 ending the
// program are among the program tests' ways of ending it.)
#include "e2e/program_driver.h"
#include "skin_look.h"

#include <gtest/gtest.h>

#include <string>

using namespace e2e;
using namespace skin_look;
using testing_support::PumpFor;
using testing_support::PumpUntil;
using testing_support::TestWindow;
using testing_support::WaitForWindowOf;

namespace {

// Integer halves of the corners: {10, 20, 31, 41} gives {20, 30}.
POINT Middle(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// "x y", the form an xdotool mousemove takes in a command chain.
std::string At(POINT p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

// Each test gets its own copy of the program; skin_ is declared first, so it is loaded before the
// copy starts and outlives it.
class SkinnedFrame : public ::testing::Test {
protected:
    // Stops the test when the skin file did not load or the copy never showed or settled. When the
    // work folder already exists, CreateDirectoryA returns false, which is ignored.
    void SetUp() override {
        ASSERT_TRUE(skin_.valid());
        ASSERT_NE(program_.window(), nullptr) << "Varnholt.exe did not show its main window";
        ASSERT_TRUE(program_.settled());
        CreateDirectoryA(testing_support::WindowsPathOf(E2E_WORK_DIR).c_str(), nullptr);
    }

    // The caption buttons strip; in the calls below the fourth argument of ShowsButtonCell is 0
    // for the close button and 3 for the minimise button, and the fifth is the state.
    const skin_format::Picture& Strip() const { return skin_.picture(skin_format::kPartCaptionButtons); }

    // A window without a minimise button has an empty minimize rect, so the close button's left
    // edge is used instead.
    static int LeftmostButton(const FrameParts& parts) {
        return IsRectEmpty(&parts.minimize) ? parts.close.left : parts.minimize.left;
    }

    // The caption colour of a screen row: the bare caption just left of the leftmost button.
    static std::function<Pixel(int)> CaptionOf(const ScreenGrab& grab, const FrameParts& parts) {
        // The lambda captures the grab by reference, so the returned function must not be used
        // after that grab is gone; every caller uses it inside the grab's own scope.
        const int x = LeftmostButton(parts) - 1;
        return [&grab, x](int y) { return grab.At(x, y); };
    }

    // Checks every part of a window's frame against the skin, active or inactive, and keeps
    // the grab as work/frame-NAME.bmp.
    void ExpectSkin(HWND window, bool active, const char* name) {
        SCOPED_TRACE(name);
        FrameParts parts;
        ASSERT_TRUE(ReadFrameParts(window, parts));
        ASSERT_FALSE(IsRectEmpty(&parts.close)) << "no close button takes clicks";
        const ScreenGrab grab(parts.window);
        ASSERT_TRUE(grab.valid());
        grab.SaveBitmap(testing_support::WindowsPathOf(std::string(E2E_WORK_DIR) + "/frame-" + name + ".bmp"));

        // Picks the active or inactive palette role; used for both the caption and the border
        // colours.
        const auto role = [active](skin_format::PaletteRole a, skin_format::PaletteRole i) { return active ? a : i; };
        const Pixel captionColor = skin_.palette(role(skin_format::kCaption, skin_format::kCaptionInactive));
        const auto& caption = skin_.picture(active ? skin_format::kPartCaption : skin_format::kPartCaptionInactive);
        std::vector<Pixel> column;
        // One pixel left of the leftmost button, from the window's top down to the client's top,
        // the column crosses the whole caption with no text or icon in it; it must match the
        // caption picture's first column stretched to that height.
        for (int y = parts.window.top; y < parts.client.top; ++y) column.push_back(grab.At(LeftmostButton(parts) - 1, y));
        EXPECT_TRUE(IsStretchedFrom(column, PictureColumn(caption, 0, captionColor))) << "caption";

        // The frame beside and below the client area, across its thickness.
        const Pixel border = skin_.palette(role(skin_format::kBorder, skin_format::kBorderInactive));
        // Side frames are sampled at the client's vertical middle and the bottom frame at its
        // horizontal middle, away from the corners.
        const int row = (parts.client.top + parts.client.bottom) / 2, middle = (parts.client.left + parts.client.right) / 2;
        std::vector<Pixel> left, right, bottom;
        for (int x = parts.window.left; x < parts.client.left; ++x) left.push_back(grab.At(x, row));
        for (int x = parts.client.right; x < parts.window.right; ++x) right.push_back(grab.At(x, row));
        for (int y = parts.client.bottom; y < parts.window.bottom; ++y) bottom.push_back(grab.At(middle, y));
        EXPECT_TRUE(IsStretchedFrom(left, PictureRow(skin_.picture(skin_format::kPartFrameLeft), 0, border))) << "left frame";
        EXPECT_TRUE(IsStretchedFrom(right, PictureRow(skin_.picture(skin_format::kPartFrameRight), 0, border)))
            << "right frame";
        EXPECT_TRUE(IsStretchedFrom(bottom, PictureColumn(skin_.picture(skin_format::kPartFrameBottom), 0, border)))
            << "bottom frame";

        // In a plain grab every button must show state 0, the normal cell.
        EXPECT_TRUE(ShowsButtonCell(grab, parts.close, Strip(), 0, 0, CaptionOf(grab, parts))) << "close button";
        if (!IsRectEmpty(&parts.minimize)) {
            EXPECT_TRUE(ShowsButtonCell(grab, parts.minimize, Strip(), 3, 0, CaptionOf(grab, parts))) << "minimise button";
        }
        // The text lies between the system menu icon's right edge and two pixels left of the
        // leftmost button, across the bar's height.
        const RECT text{parts.systemMenu.right, parts.barTop(), LeftmostButton(parts) - 2, parts.barBottom()};
        EXPECT_TRUE(ShowsReadableText(grab, text, CaptionOf(grab, parts))) << "caption text";
    }

    // Waits until a caption button shows a state's cell (0 normal, 1 hot, 2 pressed).
    bool WaitForButton(HWND window, bool close, int state) {
        // The parts are read once, before polling; a window that moved during the wait would still
        // be grabbed at its old place.
        FrameParts parts;
        if (!ReadFrameParts(window, parts)) return false;
        const RECT box = close ? parts.close : parts.minimize;
        // Takes a new grab on each poll; false after 1.5 s without the cell.
        return PumpUntil(
            [&] {
                const ScreenGrab grab(parts.window);
                return static_cast<bool>(ShowsButtonCell(grab, box, Strip(), close ? 0 : 3, state, CaptionOf(grab, parts)));
            },
            1500);
    }

    // Another window in front: this test program's own.
    void PutAnotherWindowInFront(TestWindow& other) {
        // A failing ASSERT here returns only from this helper; the calling test goes on.
        SetForegroundWindow(other.hwnd());
        ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == other.hwnd(); }, 1000));
        PumpFor(200);
    }

    SkinFile skin_{testing_support::WindowsPathOf(SKIN_DATA_FILE)};
    RunningCopy program_;
};

TEST_F(SkinnedFrame, TheMainWindowShowsTheSkinActiveAndInactive) {
    ASSERT_TRUE(program_.BringToFront());
    PumpFor(200);
    ExpectSkin(program_.window(), true, "main-active");
    // A visible popup of this test program that takes the foreground, so the program's window is
    // drawn inactive.
    TestWindow other({{1500, 100, 1700, 250}, WS_POPUP | WS_VISIBLE});
    PutAnotherWindowInFront(other);
    ExpectSkin(program_.window(), false, "main-inactive");
}

TEST_F(SkinnedFrame, TheContactWindowShowsTheSkinAndItsCloseButtonClosesIt) {
    HWND contact = program_.OpenContactWindow();
    ASSERT_NE(contact, nullptr);
    ExpectSkin(contact, true, "contact-active");
    // With the contact window in front, the main window must show the inactive skin.
    ExpectSkin(program_.window(), false, "main-under-contact");
    {
        TestWindow other({{1500, 100, 1700, 250}, WS_POPUP | WS_VISIBLE});
        PutAnotherWindowInFront(other);
        ExpectSkin(contact, false, "contact-inactive");
    }
    SetForegroundWindow(contact);
    PumpFor(200);
    FrameParts parts;
    ASSERT_TRUE(ReadFrameParts(contact, parts));
    // Real pointer onto the middle of the contact window's close button, then a left click.
    ASSERT_TRUE(Xdo("mousemove " + At(Middle(parts.close)) + " click 1"));
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(contact); }, 2000)) << "the close button closes the contact window";
    // The main window, disabled while the contact window is open, must be enabled again once it
    // closes.
    EXPECT_TRUE(PumpUntil([&] { return IsWindowEnabled(program_.window()) != FALSE; }, 1000));
    EXPECT_EQ(program_.WaitForExit(300), static_cast<DWORD>(STILL_ACTIVE)) << "... and only it";
}

TEST_F(SkinnedFrame, TheMainWindowsButtonsDoNothingUnderTheContactWindow) {
    FrameParts parts;
    // Read while the main window is still in front, before the contact window covers it.
    ASSERT_TRUE(ReadFrameParts(program_.window(), parts));
    HWND contact = program_.OpenContactWindow();
    ASSERT_NE(contact, nullptr);
    ASSERT_TRUE(Xdo("mousemove " + At(Middle(parts.close))));
    PumpFor(300);
    // With the pointer over the disabled main window's close button, it must stay in its normal
    // cell.
    EXPECT_TRUE(WaitForButton(program_.window(), true, 0)) << "no hot look on a disabled window";
    ASSERT_TRUE(Xdo("click 1"));
    PumpFor(500);
    // The click on the disabled main window's close button must neither end the program nor close
    // the contact window.
    EXPECT_EQ(program_.WaitForExit(0), static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_TRUE(IsWindow(contact));
}

TEST_F(SkinnedFrame, TheCloseButtonLightsUpUnderThePointerAndLettingGoElsewhereDoesNothing) {
    ASSERT_TRUE(program_.BringToFront());
    FrameParts parts;
    ASSERT_TRUE(ReadFrameParts(program_.window(), parts));
    const POINT close = Middle(parts.close);
    ASSERT_TRUE(XdoMoveTo(close));
    EXPECT_TRUE(WaitForButton(program_.window(), true, 1)) << "hot";
    // Only the button under the pointer turns hot; the minimise button keeps its normal cell.
    EXPECT_TRUE(WaitForButton(program_.window(), false, 0)) << "the minimise button stays as it is";
    ASSERT_TRUE(Xdo("mousedown 1"));
    EXPECT_TRUE(WaitForButton(program_.window(), true, 2)) << "pressed";
    // Held and moved off the button: it comes up unpressed, and letting go there does nothing.
    ASSERT_TRUE(Xdo("mousemove " + At(Middle(parts.client))));
    // Still held, but off the button: it goes back to the normal cell.
    EXPECT_TRUE(WaitForButton(program_.window(), true, 0)) << "moved off while held";
    ASSERT_TRUE(Xdo("mouseup 1"));
    // Releasing away from the button must not close: the process must still run after 500 ms.
    EXPECT_EQ(program_.WaitForExit(500), static_cast<DWORD>(STILL_ACTIVE)) << "let go elsewhere";
}

TEST_F(SkinnedFrame, TheMinimiseButtonMinimisesAndTheRestoredWindowIsSkinned) {
    ASSERT_TRUE(program_.BringToFront());
    FrameParts parts;
    ASSERT_TRUE(ReadFrameParts(program_.window(), parts));
    ASSERT_TRUE(XdoMoveTo(Middle(parts.minimize)));
    EXPECT_TRUE(WaitForButton(program_.window(), false, 1)) << "hot";
    ASSERT_TRUE(Xdo("click 1"));
    ASSERT_TRUE(PumpUntil([&] { return IsIconic(program_.window()) != FALSE; }, 2000)) << "minimised";
    // Takes the pointer away from the minimise button, where the restored window's check expects
    // the normal cell.
    ASSERT_TRUE(Xdo("mousemove 300 200"));

    // The asynchronous form posts the restore to the program's own thread instead of waiting on
    // it.
    ShowWindowAsync(program_.window(), SW_RESTORE);
    ASSERT_TRUE(PumpUntil([&] { return !IsIconic(program_.window()) && IsWindowVisible(program_.window()); }, 2000));
    ASSERT_TRUE(program_.BringToFront());
    PumpFor(300);
    RECT now{};
    GetWindowRect(program_.window(), &now);
    // The restored window must sit exactly where it was before minimising.
    EXPECT_TRUE(EqualRect(&now, &parts.window)) << "back in its place";
    ExpectSkin(program_.window(), true, "main-restored");
}

TEST_F(SkinnedFrame, DraggingTheCaptionMovesTheWindow) {
    ASSERT_TRUE(program_.BringToFront());
    FrameParts parts;
    ASSERT_TRUE(ReadFrameParts(program_.window(), parts));
    // The press point is 20 pixels left of the minimise button at the bar's vertical middle, on
    // the bare caption.
    const POINT from{parts.minimize.left - 20, (parts.barTop() + parts.barBottom()) / 2};
    ASSERT_TRUE(XdoMoveTo(from));
    // One xdotool chain with 0.2 s pauses; the final offset is (100, 50), so the window must end
    // 100 pixels right and 50 down of where it started.
    ASSERT_TRUE(Xdo("mousedown 1 sleep 0.2 mousemove " + At({from.x + 40, from.y + 20}) + " sleep 0.2 mousemove " +
                    At({from.x + 100, from.y + 50}) + " sleep 0.2 mouseup 1"));
    RECT moved{};
    EXPECT_TRUE(PumpUntil(
        [&] {
            GetWindowRect(program_.window(), &moved);
            return moved.left == parts.window.left + 100 && moved.top == parts.window.top + 50;
        },
        2000))
        << "at " << moved.left << "," << moved.top;
    PumpFor(200);
    ExpectSkin(program_.window(), true, "main-moved");
}

// The system menu from Alt+Space and from a click on the icon; Esc closes it and the
// caption is the skin's again. (The menu is a "#32768" window of the program's process.)
TEST_F(SkinnedFrame, TheSystemMenuOpensFromTheKeyboardAndTheIcon) {
    FrameParts parts;
    ASSERT_TRUE(ReadFrameParts(program_.window(), parts));
    ASSERT_FALSE(IsRectEmpty(&parts.systemMenu));
    // The program's visible "#32768" window, or nullptr when none is shown.
    const auto menu = [&] {
        HWND found = testing_support::TopLevelWindowOf(program_.pid(), "#32768");
        return found && IsWindowVisible(found) ? found : nullptr;
    };
    const struct {
        const char* how;
        std::string xdo;
    } ways[] = {
        {"Alt+Space", "keydown alt sleep 0.1 key space sleep 0.1 keyup alt"},
        {"a click on the icon", "mousemove " + At(Middle(parts.systemMenu)) + " click 1"},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        ASSERT_TRUE(program_.BringToFront());
        ASSERT_TRUE(Xdo(way.xdo));
        EXPECT_TRUE(PumpUntil([&] { return menu() != nullptr; }, 2000)) << "no system menu";
        ASSERT_TRUE(Xdo("key Escape"));
        EXPECT_TRUE(PumpUntil([&] { return menu() == nullptr; }, 2000)) << "the menu stays open";
        // Esc must close only the menu, never the program.
        ASSERT_EQ(program_.WaitForExit(0), static_cast<DWORD>(STILL_ACTIVE));
        // Moves the pointer off the icon and buttons before the skin is checked, so no button is
        // drawn hot.
        ASSERT_TRUE(Xdo("mousemove 300 200"));
        PumpFor(300);
        ExpectSkin(program_.window(), true, "main-after-menu");
    }
}

}  // namespace
