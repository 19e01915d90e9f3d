// The engine's frame against the system's own painting and the compositor's changes, with
// the engine loaded into this process: setting a window's text or icon never lets the system
// paint its caption, the cursor over the frame is the engine's to answer, the caption
// follows the low word of WM_NCACTIVATE, a change of the compositor sets the window's
// attributes again, and the backdrop goes only to the windows the engine skins.
#include "engine_fixture.h"
#include "skin_look.h"
#include "support/test_windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace skin_testing;
using namespace skin_look;
using testing_support::PumpFor;
using testing_support::TestWindow;

namespace {

constexpr DWORD kCaptionedStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE;
constexpr UINT kCompositionChanged = 0x031E;  // WM_DWMCOMPOSITIONCHANGED

// DWM window attributes and the values the engine gives a window whose frame it draws.
constexpr DWORD kNcRenderingPolicy = 2, kCornerPreference = 33, kBorderColor = 34, kCaptionColor = 35,
                kTextColor = 36, kSystemBackdrop = 38;
constexpr DWORD kNcRenderingDisabled = 1, kCornersRoundSmall = 3, kColorNone = 0xFFFFFFFE, kBackdropTranslucent = 3;

// ---- A window that watches its own messages --------------------------------------------

// What the window's own procedure saw: the messages it was handed, and the caption's pixels
// read from the window's own surface right after the system handled the watched message.
struct Watch {
    UINT message = 0;            // whose aftermath to read
    std::vector<POINT> points;   // window coordinates
    std::vector<COLORREF> after;
    std::vector<UINT> seen;
};
Watch g_watch;

LRESULT CALLBACK WatchedWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    g_watch.seen.push_back(msg);
    const LRESULT result = DefWindowProcA(window, msg, wParam, lParam);
    if (msg == g_watch.message && g_watch.after.empty()) {
        HDC dc = GetWindowDC(window);
        for (POINT p : g_watch.points) g_watch.after.push_back(GetPixel(dc, p.x, p.y));
        ReleaseDC(window, dc);
    }
    return result;
}

constexpr char kWatchedClass[] = "VeneerWatchedWindow";

HWND CreateWatchedWindow(const char* title) {
    WNDCLASSA wc{};
    if (!GetClassInfoA(GetModuleHandleA(nullptr), kWatchedClass, &wc)) {
        wc.lpfnWndProc = WatchedWindowProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = kWatchedClass;
        RegisterClassA(&wc);
    }
    return CreateWindowExA(0, kWatchedClass, title, kCaptionedStyle, 200, 150, 300, 200, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

class WatchedWindow {
public:
    explicit WatchedWindow(const char* title) : window_(CreateWatchedWindow(title)) { g_watch = Watch{}; }
    ~WatchedWindow() {
        if (IsWindow(window_)) DestroyWindow(window_);
    }
    WatchedWindow(const WatchedWindow&) = delete;
    WatchedWindow& operator=(const WatchedWindow&) = delete;
    HWND hwnd() const { return window_; }

private:
    HWND window_;
};

void BringToFront(HWND window) {
    SetForegroundWindow(window);
    RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    PumpFor(150);
}

// Points across the middle of the caption bar, in window coordinates.
std::vector<POINT> CaptionRowPoints(HWND window) {
    FrameParts parts;
    std::vector<POINT> points;
    if (!ReadFrameParts(window, parts)) return points;
    const int y = (parts.barTop() + parts.barBottom()) / 2 - parts.window.top;
    for (int x = parts.border + 2; x < parts.window.right - parts.window.left - parts.border - 2; x += 5) {
        points.push_back({x, y});
    }
    return points;
}

std::vector<COLORREF> PixelsOf(HWND window, const std::vector<POINT>& points) {
    std::vector<COLORREF> pixels;
    HDC dc = GetWindowDC(window);
    for (POINT p : points) pixels.push_back(GetPixel(dc, p.x, p.y));
    ReleaseDC(window, dc);
    return pixels;
}

// ---- The event log of the attributes set -------------------------------------------------

class EventLog {
public:
    EventLog() : path_(TempPath() + "skin_engine_events.log") { Restart(); }
    ~EventLog() {
        SetEnvironmentVariableA("VENEER_TEST_EVENTS", nullptr);
        DeleteFileA(path_.c_str());
    }
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    void Restart() {
        DeleteFileA(path_.c_str());
        SetEnvironmentVariableA("VENEER_TEST_EVENTS", path_.c_str());
    }

    // Attribute and value of each attribute set on the window, in order.
    std::vector<std::pair<DWORD, DWORD>> AttributesOf(HWND window) const {
        const std::string prefix =
            "DwmSetWindowAttribute\t" + std::to_string(static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(window))) + "\t";
        std::vector<std::pair<DWORD, DWORD>> found;
        for (const std::string& line : LogLines(path_)) {
            if (line.compare(0, prefix.size(), prefix) != 0) continue;
            unsigned long attribute = 0, value = 0;
            if (sscanf(line.c_str() + prefix.size(), "%lu\t%lu", &attribute, &value) == 2) found.emplace_back(attribute, value);
        }
        return found;
    }
    // The value last set for an attribute of the window; -1 when none was.
    long long Last(HWND window, DWORD attribute) const {
        long long value = -1;
        for (const auto& [a, v] : AttributesOf(window)) {
            if (a == attribute) value = v;
        }
        return value;
    }
    std::vector<std::string> Lines() const { return LogLines(path_); }

private:
    std::string path_;
};

class EngineCaptionTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(skin_.valid());
    }

    // True when the caption shows the skin's caption picture, active or inactive as asked,
    // down the column just left of the leftmost caption button.
    bool ShowsCaption(HWND window, bool active) {
        FrameParts parts;
        if (!ReadFrameParts(window, parts)) return false;
        const int x = (IsRectEmpty(&parts.minimize) ? parts.close.left : parts.minimize.left) - 1;
        const ScreenGrab grab(parts.window);
        std::vector<Pixel> column;
        for (int y = parts.window.top; y < parts.client.top; ++y) column.push_back(grab.At(x, y));
        const auto picture = skin_.picture(active ? skin_format::kPartCaption : skin_format::kPartCaptionInactive);
        const Pixel color = skin_.palette(active ? skin_format::kCaption : skin_format::kCaptionInactive);
        return IsStretchedFrom(column, PictureColumn(picture, 0, color));
    }

    SkinFile skin_{WindowsPathOf(SKIN_DATA_FILE)};
};

// The system paints its own caption as it takes a new text or icon. Read from the window's
// surface right after the system's handling, before the engine draws again, the caption
// must still be the skin's (or unreadable while the window is locked), never the system's.
TEST_F(EngineCaptionTest, ANewTextOrIconLetsTheSystemPaintNothingOfItsCaption) {
    ASSERT_EQ(AttachBytes(validSkin_, ""), 1);
    const struct {
        const char* what;
        UINT message;
        std::function<void(HWND)> change;
    } changes[] = {
        {"SetWindowTextA", WM_SETTEXT, [](HWND w) { SetWindowTextA(w, "A longer caption, set anew"); }},
        {"a new small icon", WM_SETICON,
         [](HWND w) { SendMessageA(w, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(LoadIcon(nullptr, IDI_WARNING))); }},
        {"a new large icon", WM_SETICON,
         [](HWND w) { SendMessageA(w, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(LoadIcon(nullptr, IDI_ERROR))); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        WatchedWindow window("Caption");
        ASSERT_NE(window.hwnd(), nullptr);
        BringToFront(window.hwnd());
        ASSERT_TRUE(ShowsCaption(window.hwnd(), true)) << "the skin before the change";
        g_watch.points = CaptionRowPoints(window.hwnd());
        ASSERT_GE(g_watch.points.size(), 20u);
        const std::vector<COLORREF> before = PixelsOf(window.hwnd(), g_watch.points);
        g_watch.message = c.message;

        c.change(window.hwnd());

        ASSERT_EQ(g_watch.after.size(), before.size()) << "the window's own procedure did not get the message";
        int systemPainted = 0;
        for (size_t i = 0; i < before.size(); ++i) systemPainted += g_watch.after[i] != before[i] && g_watch.after[i] != CLR_INVALID;
        EXPECT_EQ(systemPainted, 0) << "of " << before.size() << " caption pixels, painted by the system meanwhile";
        EXPECT_TRUE(IsWindowVisible(window.hwnd())) << "the window is shown again";
        EXPECT_TRUE(ShowsCaption(window.hwnd(), true)) << "the skin after the change";
        if (c.message == WM_SETTEXT) {
            const std::vector<COLORREF> now = PixelsOf(window.hwnd(), g_watch.points);
            int changed = 0;
            for (size_t i = 0; i < before.size(); ++i) changed += now[i] != before[i];
            EXPECT_GE(changed, 3) << "the new text is drawn on the skin";
        }
    }
}

// Over the caption and the frame the engine sets the cursor itself, without the system's
// handling (which can paint there); elsewhere the window's own procedure answers.
TEST_F(EngineCaptionTest, TheCursorOverTheFrameIsTheEnginesToSet) {
    ASSERT_EQ(AttachBytes(validSkin_, ""), 1);
    WatchedWindow window("Cursor");
    ASSERT_NE(window.hwnd(), nullptr);
    BringToFront(window.hwnd());
    const HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    const struct {
        const char* where;
        WORD hit;
        HCURSOR cursor;  // nullptr: the window's own procedure gets the message
    } places[] = {
        {"caption", HTCAPTION, arrow},
        {"system-menu icon", HTSYSMENU, arrow},
        {"minimise button", HTMINBUTTON, arrow},
        {"close button", HTCLOSE, arrow},
        {"border", HTBORDER, arrow},
        {"left sizing border", HTLEFT, LoadCursor(nullptr, IDC_SIZEWE)},
        {"bottom-right sizing corner", HTBOTTOMRIGHT, LoadCursor(nullptr, IDC_SIZENWSE)},
        {"client area", HTCLIENT, nullptr},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.where);
        SetCursor(LoadCursor(nullptr, IDC_WAIT));
        g_watch.seen.clear();
        const LRESULT answer = SendMessageA(window.hwnd(), WM_SETCURSOR, reinterpret_cast<WPARAM>(window.hwnd()),
                                            MAKELPARAM(place.hit, WM_MOUSEMOVE));
        const bool passedOn = std::count(g_watch.seen.begin(), g_watch.seen.end(), WM_SETCURSOR) > 0;
        if (place.cursor) {
            EXPECT_FALSE(passedOn);
            EXPECT_EQ(answer, TRUE);
            EXPECT_EQ(GetCursor(), place.cursor);
        } else {
            EXPECT_TRUE(passedOn);
        }
    }
}

// The caption's look follows the low word of WM_NCACTIVATE's wParam, whatever the high word.
TEST_F(EngineCaptionTest, TheCaptionFollowsTheLowWordOfActivation) {
    ASSERT_EQ(AttachBytes(validSkin_, ""), 1);
    TestWindow window({{200, 150, 500, 350}, kCaptionedStyle, 0, nullptr, RGB(0, 128, 0), "Activation"});
    BringToFront(window.hwnd());
    const struct {
        WPARAM wParam;
        bool active;
    } cases[] = {
        {MAKEWPARAM(FALSE, 1), false},
        {MAKEWPARAM(TRUE, 1), true},
        {MAKEWPARAM(FALSE, 0xFFFF), false},
        {MAKEWPARAM(TRUE, 0), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "wParam 0x" << std::hex << c.wParam);
        SendMessageA(window.hwnd(), WM_NCACTIVATE, c.wParam, 0);
        PumpFor(50);
        EXPECT_TRUE(ShowsCaption(window.hwnd(), c.active)) << (c.active ? "active" : "inactive") << " look expected";
    }
}

// Switching the compositor on or off makes the system forget a window's attributes; the
// engine sets all of them again for the windows it skins. (Wine's DWM calls are stubs: the
// log of the calls is what shows here.)
TEST_F(EngineCaptionTest, ACompositorChangeSetsTheAttributesAgain) {
    EventLog events;
    ASSERT_EQ(AttachBytes(validSkin_, ""), 1);
    TestWindow window({{200, 150, 500, 350}, kCaptionedStyle, 0, nullptr, RGB(0, 128, 0), "Composition"});
    setAero_(1);
    BringToFront(window.hwnd());
    events.Restart();

    SendMessageA(window.hwnd(), kCompositionChanged, 0, 0);

    EXPECT_EQ(events.Last(window.hwnd(), kNcRenderingPolicy), kNcRenderingDisabled) << "the frame stays the engine's";
    EXPECT_EQ(events.Last(window.hwnd(), kCornerPreference), kCornersRoundSmall);
    EXPECT_EQ(events.Last(window.hwnd(), kBorderColor), kColorNone);
    EXPECT_EQ(events.Last(window.hwnd(), kCaptionColor), skin_.skin().palette[skin_format::kCaption]);
    EXPECT_EQ(events.Last(window.hwnd(), kTextColor), skin_.skin().palette[skin_format::kCaptionText]);
    EXPECT_EQ(events.Last(window.hwnd(), kSystemBackdrop), kBackdropTranslucent) << "the chosen backdrop too";
    PumpFor(100);
    EXPECT_TRUE(ShowsCaption(window.hwnd(), true)) << "and the frame is drawn again";
}

// The backdrop goes only to the windows the engine skins, not to a tool window (the
// program's hidden owner is one) nor a pop-up without a caption (as an input method's are),
// and the result says whether the system took it.
TEST_F(EngineCaptionTest, TheBackdropGoesOnlyToSkinnedWindows) {
    EventLog events;
    TestWindow framed({{200, 150, 500, 350}, kCaptionedStyle, 0, nullptr, RGB(0, 128, 0), "Framed"});
    TestWindow tool({{0, 0, 0, 0}, 0, WS_EX_TOOLWINDOW});
    TestWindow popup({{600, 150, 700, 250}, WS_POPUP | WS_DISABLED});
    EXPECT_EQ(setAero_(1), 0) << "no window is skinned without a skin";
    EXPECT_EQ(events.Last(framed.hwnd(), kSystemBackdrop), -1);

    ASSERT_EQ(AttachBytes(validSkin_, ""), 1);
    EXPECT_EQ(events.Last(framed.hwnd(), kSystemBackdrop), kBackdropTranslucent) << "the choice holds for the skin";
    events.Restart();
    EXPECT_EQ(setAero_(1), 1) << "Wine's DWM takes every attribute";
    EXPECT_EQ(events.Last(framed.hwnd(), kSystemBackdrop), kBackdropTranslucent);
    EXPECT_EQ(events.Last(tool.hwnd(), kSystemBackdrop), -1) << "a tool window";
    EXPECT_EQ(events.Last(popup.hwnd(), kSystemBackdrop), -1) << "a pop-up without a caption";
    EXPECT_EQ(setAero_(0), 1);
    EXPECT_EQ(events.Last(framed.hwnd(), kSystemBackdrop), 1u) << "no backdrop";

    TestWindow later({{200, 400, 480, 560}, kCaptionedStyle, 0, nullptr, RGB(0, 128, 0), "Later"});
    EXPECT_EQ(events.Last(later.hwnd(), kSystemBackdrop), 1u) << "a window skinned later gets the choice";
}

}  // namespace
