// The skinned frames of the built program while their caption changes and while they are
// dragged: screen grabs taken all the while must show the skin's caption, never the
// system's, and afterwards the caption shows the change on the skin. Texts and icons are
// set from this test program, the drag is made with real X11 input. The grabs that show the
// outcome are kept as BMP files in the work folder.
#include "e2e/program_driver.h"
#include "skin_look.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

using namespace e2e;
using namespace skin_look;
using testing_support::PumpFor;
using testing_support::PumpUntil;
using testing_support::WaitForWindowOf;

namespace {

std::string At(POINT p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

int LeftmostButton(const FrameParts& parts) { return IsRectEmpty(&parts.minimize) ? parts.close.left : parts.minimize.left; }

RECT TextBox(const FrameParts& parts) {
    return {parts.systemMenu.right, parts.barTop(), LeftmostButton(parts) - 2, parts.barBottom()};
}

// What a stream of grabs showed.
struct Grabs {
    int taken = 0;
    int unskinned = 0;
};

class FrameChanges : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(skin_.valid());
        ASSERT_NE(program_.window(), nullptr) << "Varnholt.exe did not show its main window";
        ASSERT_TRUE(program_.settled());
        CreateDirectoryA(testing_support::WindowsPathOf(E2E_WORK_DIR).c_str(), nullptr);
    }

    // The skin's caption, active or inactive, down the bare caption just left of the
    // leftmost button; the system's caption is neither.
    bool ShowsSkinnedCaption(const ScreenGrab& grab, const FrameParts& parts) const {
        std::vector<Pixel> column;
        for (int y = parts.window.top; y < parts.client.top; ++y) column.push_back(grab.At(LeftmostButton(parts) - 1, y));
        const auto caption = [&](skin_format::ImagePart part, skin_format::PaletteRole role) {
            return PictureColumn(skin_.picture(part), 0, skin_.palette(role));
        };
        return IsStretchedFrom(column, caption(skin_format::kPartCaption, skin_format::kCaption)) ||
               IsStretchedFrom(column, caption(skin_format::kPartCaptionInactive, skin_format::kCaptionInactive));
    }

    // Grabs the window's frame over and over on a thread of its own while `change` runs,
    // and for 300 ms after it.
    Grabs GrabWhile(const FrameParts& parts, const std::function<void()>& change) {
        Grabs grabs;
        std::atomic<bool> done{false};
        std::thread grabber([&] {
            while (!done) {
                const ScreenGrab grab(parts.window);
                ++grabs.taken;
                if (!ShowsSkinnedCaption(grab, parts)) ++grabs.unskinned;
            }
        });
        change();
        PumpFor(300);
        done = true;
        grabber.join();
        return grabs;
    }

    void Keep(const ScreenGrab& grab, const std::string& name) const {
        grab.SaveBitmap(testing_support::WindowsPathOf(std::string(E2E_WORK_DIR) + "/frame-" + name + ".bmp"));
    }

    SkinFile skin_{testing_support::WindowsPathOf(SKIN_DATA_FILE)};
    RunningCopy program_;
};

// Takes a window's small icon away: the engine then draws its large one. (An icon handle
// of this process would mean nothing in the program's under Wine, and Wine answers
// WM_GETICON from another process with none, so the program's own cannot be swapped.)
void DropSmallIcon(HWND window) {
    SendMessageTimeoutA(window, WM_SETICON, ICON_SMALL, 0, SMTO_ABORTIFHUNG, 1000, nullptr);
}

// New texts and icons, set sixty times each on the shown main window and on the contact
// window: no grab meanwhile shows the system's caption, and the caption then shows the new
// text on the skin.
TEST_F(FrameChanges, ANewTextOrIconNeverShowsTheSystemsCaption) {
    const struct {
        const char* name;
        bool contact;
    } windows[] = {{"main", false}, {"contact", true}};
    for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        HWND window = program_.window();
        if (w.contact) {
            window = program_.OpenContactWindow();
            ASSERT_NE(window, nullptr);
        } else {
            ASSERT_TRUE(program_.BringToFront());
            PumpFor(200);
        }
        FrameParts parts;
        ASSERT_TRUE(ReadFrameParts(window, parts));
        const ScreenGrab before(parts.window);
        ASSERT_TRUE(ShowsSkinnedCaption(before, parts)) << "the skin before the changes";

        const Grabs whileTexts = GrabWhile(parts, [&] {
            for (int i = 0; i < 60; ++i) SetWindowTextA(window, i % 2 ? "Varnholt 1234567" : "ABCDEFGH");
        });
        EXPECT_GE(whileTexts.taken, 5);
        EXPECT_EQ(whileTexts.unskinned, 0) << "of " << whileTexts.taken << " grabs while the text changed";
        const ScreenGrab after(parts.window);
        Keep(after, std::string(w.name) + "-new-text");
        EXPECT_TRUE(ShowsSkinnedCaption(after, parts));
        const RECT text = TextBox(parts);
        EXPECT_TRUE(ShowsReadableText(after, text, [&](int y) { return after.At(LeftmostButton(parts) - 1, y); }));
        int changed = 0;
        for (int y = text.top; y < text.bottom; ++y) {
            for (int x = text.left; x < text.right; ++x) changed += before.At(x, y) != after.At(x, y);
        }
        EXPECT_GE(changed, 40) << "the caption does not show the new text";

        // The system paints its caption on every WM_SETICON, whether the icon changes or not.
        const Grabs whileIcons = GrabWhile(parts, [&] {
            for (int i = 0; i < 60; ++i) DropSmallIcon(window);
        });
        EXPECT_GE(whileIcons.taken, 5);
        EXPECT_EQ(whileIcons.unskinned, 0) << "of " << whileIcons.taken << " grabs while the icon changed";

        if (w.contact) {
            PostMessageA(window, WM_CLOSE, 0, 0);
            ASSERT_TRUE(PumpUntil([&] { return !IsWindow(window); }, 2000));
        }
    }
}

// A drag by the caption with the real mouse: grabs after the press and after each step of
// the move show the skin's caption wherever the window is.
TEST_F(FrameChanges, TheFrameStaysSkinnedThroughoutACaptionDrag) {
    ASSERT_TRUE(program_.BringToFront());
    HWND window = program_.window();
    FrameParts start;
    ASSERT_TRUE(ReadFrameParts(window, start));
    const POINT from{start.minimize.left - 20, (start.barTop() + start.barBottom()) / 2};
    ASSERT_TRUE(XdoMoveTo(from));
    ASSERT_TRUE(Xdo("mousedown 1"));
    const POINT steps[] = {{0, 0}, {30, 15}, {60, 30}, {100, 50}};
    for (const POINT step : steps) {
        SCOPED_TRACE(testing::Message() << "moved by " << step.x << "," << step.y);
        ASSERT_TRUE(Xdo("mousemove " + At({from.x + step.x, from.y + step.y})));
        RECT now{};
        EXPECT_TRUE(PumpUntil(
            [&] {
                GetWindowRect(window, &now);
                return now.left == start.window.left + step.x && now.top == start.window.top + step.y;
            },
            2000))
            << "the window is at " << now.left << "," << now.top;
        PumpFor(150);
        FrameParts parts;
        ASSERT_TRUE(ReadFrameParts(window, parts));
        const ScreenGrab grab(parts.window);
        Keep(grab, "drag-" + std::to_string(step.x));
        EXPECT_TRUE(ShowsSkinnedCaption(grab, parts)) << "while the mouse button is held";
    }
    ASSERT_TRUE(Xdo("mouseup 1"));
    PumpFor(200);
    FrameParts end;
    ASSERT_TRUE(ReadFrameParts(window, end));
    EXPECT_TRUE(ShowsSkinnedCaption(ScreenGrab(end.window), end)) << "after the drag";
    EXPECT_EQ(program_.WaitForExit(0), static_cast<DWORD>(STILL_ACTIVE));
}

}  // namespace
