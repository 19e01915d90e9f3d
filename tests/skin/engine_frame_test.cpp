// The frames the engine draws, with the engine loaded into this process: the windows of this
// thread that have a caption show the skin's pictures, the others keep what they had, and
// everything goes back to the system when the skin is refused or the engine unloaded.
#include "engine_fixture.h"
#include "skin_look.h"
#include "support/test_windows.h"

#include <gtest/gtest.h>

using namespace skin_testing;
using namespace skin_look;
using testing_support::PumpFor;
using testing_support::TestWindow;

namespace {

constexpr DWORD kCaptionedStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE;
constexpr COLORREF kClientColor = RGB(0, 128, 0);

WNDPROC ProcOf(HWND window) { return reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC)); }

// The window in front and its frame drawn again, with time for it to happen.
void BringToFront(HWND window) {
    SetForegroundWindow(window);
    RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    PumpFor(150);
}

class EngineFrameTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(skin_.valid());
    }

    // The caption colour of a screen row: the bare caption just left of the leftmost button.
    std::function<Pixel(int)> CaptionOf(const ScreenGrab& grab, const FrameParts& parts) const {
        const int x = LeftmostButton(parts) - 1;
        return [&grab, x](int y) { return grab.At(x, y); };
    }

    static int LeftmostButton(const FrameParts& parts) {
        return IsRectEmpty(&parts.minimize) ? parts.close.left : parts.minimize.left;
    }

    // The active skin's caption, frame and buttons on a window's frame.
    void ExpectSkinnedFrame(HWND window, bool active) {
        FrameParts parts;
        ASSERT_TRUE(ReadFrameParts(window, parts));
        ASSERT_FALSE(IsRectEmpty(&parts.close)) << "no close button takes clicks";
        const ScreenGrab grab(parts.window);
        ASSERT_TRUE(grab.valid());
        const skin_format::Picture& caption =
            skin_.picture(active ? skin_format::kPartCaption : skin_format::kPartCaptionInactive);
        const Pixel captionColor = skin_.palette(active ? skin_format::kCaption : skin_format::kCaptionInactive);
        std::vector<Pixel> column;
        for (int y = parts.window.top; y < parts.client.top; ++y) column.push_back(grab.At(LeftmostButton(parts) - 1, y));
        EXPECT_TRUE(IsStretchedFrom(column, PictureColumn(caption, 0, captionColor))) << "caption";

        const skin_format::Picture& left = skin_.picture(skin_format::kPartFrameLeft);
        std::vector<Pixel> across;
        const int row = (parts.client.top + parts.client.bottom) / 2;
        for (int x = parts.window.left; x < parts.client.left; ++x) across.push_back(grab.At(x, row));
        EXPECT_TRUE(IsStretchedFrom(across, PictureRow(left, 0, skin_.palette(skin_format::kBorder)))) << "left frame";

        const skin_format::Picture& strip = skin_.picture(skin_format::kPartCaptionButtons);
        EXPECT_TRUE(ShowsButtonCell(grab, parts.close, strip, 0, 0, CaptionOf(grab, parts))) << "close button";
        EXPECT_TRUE(ShowsButtonCell(grab, parts.minimize, strip, 3, 0, CaptionOf(grab, parts))) << "minimise button";
        const RECT text{parts.systemMenu.right, parts.barTop(), LeftmostButton(parts) - 2, parts.barBottom()};
        EXPECT_TRUE(ShowsReadableText(grab, text, CaptionOf(grab, parts))) << "caption text";
    }

    bool ShowsSkinnedCaption(HWND window) {
        FrameParts parts;
        if (!ReadFrameParts(window, parts)) return false;
        const ScreenGrab grab(parts.window);
        std::vector<Pixel> column;
        for (int y = parts.window.top; y < parts.client.top; ++y) column.push_back(grab.At(parts.window.right - 60, y));
        const auto& picture = [&](skin_format::ImagePart part, skin_format::PaletteRole role) {
            return PictureColumn(skin_.picture(part), 0, skin_.palette(role));
        };
        return IsStretchedFrom(column, picture(skin_format::kPartCaption, skin_format::kCaption)) ||
               IsStretchedFrom(column, picture(skin_format::kPartCaptionInactive, skin_format::kCaptionInactive));
    }

    SkinFile skin_{WindowsPathOf(SKIN_DATA_FILE)};
};

TEST_F(EngineFrameTest, CaptionedWindowsOfTheThreadPresentAndFutureShowTheSkin) {
    TestWindow before({{200, 150, 500, 350}, kCaptionedStyle, 0, nullptr, kClientColor, "Framed before"});
    TestWindow popup({{600, 150, 700, 250}, WS_POPUP | WS_VISIBLE, 0, nullptr, kClientColor});
    const WNDPROC popupProc = ProcOf(popup.hwnd());
    BringToFront(before.hwnd());
    ASSERT_FALSE(ShowsSkinnedCaption(before.hwnd())) << "the system's caption before the skin";

    ASSERT_EQ(AttachBytes(validSkin_, ""), 1);
    BringToFront(before.hwnd());
    SCOPED_TRACE("a window that was there");
    ExpectSkinnedFrame(before.hwnd(), true);

    TestWindow after({{200, 400, 480, 560}, kCaptionedStyle, 0, nullptr, kClientColor, "联系方式！"});
    BringToFront(after.hwnd());
    SCOPED_TRACE("a window made afterwards");
    ExpectSkinnedFrame(after.hwnd(), true);
    ExpectSkinnedFrame(before.hwnd(), false);

    EXPECT_EQ(ProcOf(popup.hwnd()), popupProc) << "a pop-up without a caption is not taken over";
    EXPECT_EQ(GetPixel(WindowDC(nullptr).get(), 601, 151), kClientColor) << "... and shows what it showed";
}

HMODULE ModuleOf(WNDPROC proc) {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<const char*>(proc), &module);
    return module;
}

// The engine's code sits only in front of the framed window itself: messages to its
// controls (what the capture tick writes) go straight to the controls' own procedures.
TEST_F(EngineFrameTest, OnlyTheFramedWindowsMessagesPassThroughTheEngine) {
    TestWindow window({{200, 150, 500, 350}, kCaptionedStyle, 0, nullptr, kClientColor, "Framed"});
    HWND edit = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 24, window.hwnd(),
                                nullptr, GetModuleHandleA(nullptr), nullptr);
    TestWindow label({{10, 40, 100, 64}, WS_CHILD | WS_VISIBLE, 0, window.hwnd()});
    const WNDPROC editProc = ProcOf(edit), labelProc = ProcOf(label.hwnd());
    ASSERT_EQ(AttachBytes(validSkin_, ""), 1);
    EXPECT_EQ(ModuleOf(ProcOf(window.hwnd())), engine_) << "the framed window goes through the engine";
    EXPECT_EQ(ProcOf(edit), editProc);
    EXPECT_EQ(ProcOf(label.hwnd()), labelProc);
    EXPECT_NE(ModuleOf(ProcOf(edit)), engine_);
    EXPECT_NE(ModuleOf(ProcOf(label.hwnd())), engine_);
}

// The caption text comes out in glyphs, not in the boxes a font draws for characters it
// lacks: two captions of as many different Chinese characters must not look alike. (Under
// Wine 10 the system's caption font has no Chinese glyphs and nothing linked to it.)
TEST_F(EngineFrameTest, ChineseCaptionsAreDrawnInRealGlyphs) {
    ASSERT_EQ(AttachBytes(validSkin_, ""), 1);
    const char* const titles[] = {"联系方式！", "窗口数据？"};
    std::vector<std::vector<bool>> ink;
    for (const char* title : titles) {
        TestWindow window({{200, 150, 430, 231}, kCaptionedStyle & ~WS_MINIMIZEBOX, 0, nullptr, kClientColor, title});
        BringToFront(window.hwnd());
        FrameParts parts;
        ASSERT_TRUE(ReadFrameParts(window.hwnd(), parts));
        const ScreenGrab grab(parts.window);
        const auto captionAt = CaptionOf(grab, parts);
        const RECT text{parts.systemMenu.right, parts.barTop(), LeftmostButton(parts) - 2, parts.barBottom()};
        ASSERT_TRUE(ShowsReadableText(grab, text, captionAt)) << title;
        ink.emplace_back();
        for (int y = text.top; y < text.bottom; ++y) {
            for (int x = text.left; x < text.right; ++x) ink.back().push_back(ContrastRatio(grab.At(x, y), captionAt(y)) >= 3.0);
        }
    }
    ASSERT_EQ(ink[0].size(), ink[1].size());
    int differing = 0;
    for (size_t i = 0; i < ink[0].size(); ++i) differing += ink[0][i] != ink[1][i];
    EXPECT_GE(differing, 40) << "the two captions look alike: boxes instead of characters";
}

// What a window of another thread, a refused skin or an unloaded engine leave: the
// system's frame and the window's own procedure.
TEST_F(EngineFrameTest, FramesGoBackToTheSystemWithTheEngine) {
    TestWindow window({{200, 150, 500, 350}, kCaptionedStyle, 0, nullptr, kClientColor, "Framed"});
    const WNDPROC own = ProcOf(window.hwnd());
    ASSERT_EQ(AttachBytes("garbage", ""), 0);
    BringToFront(window.hwnd());
    EXPECT_EQ(ProcOf(window.hwnd()), own) << "a refused skin takes nothing over";
    EXPECT_FALSE(ShowsSkinnedCaption(window.hwnd()));

    ASSERT_EQ(AttachBytes(validSkin_, ""), 1);
    BringToFront(window.hwnd());
    EXPECT_NE(ProcOf(window.hwnd()), own);
    EXPECT_TRUE(ShowsSkinnedCaption(window.hwnd()));

    FreeLibrary(engine_);
    engine_ = nullptr;
    EXPECT_EQ(ProcOf(window.hwnd()), own) << "the window's own procedure is back";
    BringToFront(window.hwnd());
    EXPECT_FALSE(ShowsSkinnedCaption(window.hwnd())) << "the system's caption is back";
    // The window lives on without the engine's code.
    SendMessageA(window.hwnd(), WM_NCHITTEST, 0, MAKELPARAM(210, 160));
    SetWindowTextA(window.hwnd(), "Framed no more");
    PumpFor(50);
    EXPECT_TRUE(IsWindow(window.hwnd()));
}

TEST_F(EngineFrameTest, ASkinWithoutButtonsLeavesTheFrameToTheSystem) {
    TestWindow window({{200, 150, 500, 350}, kCaptionedStyle, 0, nullptr, kClientColor, "Framed"});
    const WNDPROC own = ProcOf(window.hwnd());
    ASSERT_EQ(AttachBytes(WithPartRenumbered(validSkin_, skin_format::kPartCaptionButtons, 99), ""), 1);
    BringToFront(window.hwnd());
    EXPECT_FALSE(ShowsSkinnedCaption(window.hwnd()));
    EXPECT_EQ(ProcOf(window.hwnd()), own);
}

}  // namespace
