// Focus and select-all on real edit boxes, and the whole Copy sequence: the box's own
// answer to the synthesised Ctrl+C puts its text on the clipboard.
#include "input/focus.h"
#include "input/key_chord.h"
#include "input_fixtures.h"
#include "support/test_windows.h"

#include <gtest/gtest.h>

#include <string>

using input_testing::FlushMessages;
using input_testing::MakeForeground;
using input_testing::WaitForKeysUp;
using testing_support::PumpFor;
using testing_support::PumpUntil;
using testing_support::PutClipboardText;
using testing_support::ReadClipboardText;
using testing_support::TestWindow;

namespace {

struct Selection {
    DWORD start = 0;
    DWORD end = 0;
    bool operator==(const Selection& o) const { return start == o.start && end == o.end; }
    bool operator!=(const Selection& o) const { return !(*this == o); }
};

std::ostream& operator<<(std::ostream& os, const Selection& s) { return os << s.start << ".." << s.end; }

// The whole text selected, counted in the box's own units: Wine's edit boxes count
// characters where an ANSI box on Windows counts bytes of DBCS text.
Selection AllOf(HWND box) { return {0, static_cast<DWORD>(SendMessageA(box, EM_LINELENGTH, 0, 0))}; }

Selection ReadSelection(HWND box) {
    Selection s;
    SendMessageA(box, EM_GETSEL, reinterpret_cast<WPARAM>(&s.start), reinterpret_cast<LPARAM>(&s.end));
    return s;
}

// A box's text and the selection it starts with.
struct BoxCase {
    const char* text;
    Selection before;
};

const BoxCase kBoxCases[] = {
    {"131188", {0, 0}},     // a reading, the caret at the start as SetWindowTextA leaves it
    {"LONGTEXT", {0, 3}},   // partly selected from the start
    {"LONGTEXT", {5, 8}},   // partly selected up to the end
    {"记事本.exe", {2, 2}},  // GBK text, the caret inside it
};

// A window of this thread in the foreground with two boxes limited to one typed
// character, as the program's reading boxes are; the focus starts in the other one.
class BoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(host_.hwnd(), nullptr);
        box_ = CreateBox(10);
        other_ = CreateBox(50);
        ASSERT_TRUE(box_ && other_);
        ASSERT_TRUE(MakeForeground(host_.hwnd()));
        FlushMessages();
    }
    void TearDown() override {
        WaitForKeysUp();
        FlushMessages();
    }

    HWND CreateBox(int y) {
        HWND box = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, y, 300,
                                   24, host_.hwnd(), nullptr, GetModuleHandleA(nullptr), nullptr);
        SendMessageA(box, EM_LIMITTEXT, 1, 0);
        return box;
    }

    void Prepare(const char* text, Selection before) {
        SetWindowTextA(box_, text);
        SendMessageA(box_, EM_SETSEL, before.start, before.end);
        SetFocus(other_);
        FlushMessages();
        ASSERT_EQ(GetFocus(), other_);
        ASSERT_EQ(ReadSelection(box_), before);
    }

    TestWindow host_{{{300, 300, 700, 450}, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, nullptr, RGB(200, 200, 200),
                      "copy test"}};
    HWND box_ = nullptr;
    HWND other_ = nullptr;
};

TEST_F(BoxTest, FocusAndSelectAllFocusesAtOnceAndSelectsWhenThePostIsTaken) {
    for (const BoxCase& c : kBoxCases) {
        Prepare(c.text, c.before);
        ASSERT_NE(AllOf(box_), c.before) << c.text;
        FocusAndSelectAll(box_);
        EXPECT_EQ(GetFocus(), box_) << c.text;
        EXPECT_EQ(ReadSelection(box_), c.before) << c.text << ": the selection was sent, not posted";
        PumpFor(20);
        EXPECT_EQ(GetFocus(), box_) << c.text;
        EXPECT_EQ(ReadSelection(box_), AllOf(box_)) << c.text;
    }
}

TEST_F(BoxTest, FocusAndSelectAllOnAnEmptyBoxGivesItTheFocusAndAnEmptySelection) {
    Prepare("", {0, 0});
    FocusAndSelectAll(box_);
    PumpFor(20);
    EXPECT_EQ(GetFocus(), box_);
    EXPECT_EQ(ReadSelection(box_), (Selection{0, 0}));
}

// The Copy sequence: the selection and the key-downs are dispatched inside the hold, so
// the text is on the clipboard when SendKeyChord returns.
TEST_F(BoxTest, TheCopySequenceLeavesTheWholeTextOnTheClipboard) {
    for (const BoxCase& c : kBoxCases) {
        Prepare(c.text, c.before);
        ASSERT_TRUE(PutClipboardText("before the copy", host_.hwnd()));
        FocusAndSelectAll(box_);
        SendKeyChord('C', VK_CONTROL);
        EXPECT_EQ(ReadClipboardText(), c.text);
        EXPECT_EQ(GetFocus(), box_) << c.text;
        EXPECT_EQ(ReadSelection(box_), AllOf(box_)) << c.text;
        WaitForKeysUp();
        char text[64] = {};
        GetWindowTextA(box_, text, sizeof text);
        EXPECT_STREQ(text, c.text) << "the chord changed the box";
    }
}

TEST_F(BoxTest, TheCopySequenceOnAnEmptyBoxLeavesTheClipboardAsItWas) {
    Prepare("", {0, 0});
    ASSERT_TRUE(PutClipboardText("kept", host_.hwnd()));
    FocusAndSelectAll(box_);
    SendKeyChord('C', VK_CONTROL);
    WaitForKeysUp();
    EXPECT_EQ(ReadClipboardText(), "kept");
    EXPECT_EQ(GetFocus(), box_);
    EXPECT_EQ(GetWindowTextLengthA(box_), 0);
}

// A window of another thread: ForceFocus attaches to that thread for the SetFocus call.
struct OtherThreadWindow {
    HWND window = nullptr;
    DWORD threadId = 0;
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);

    static DWORD WINAPI Run(void* param) {
        auto* self = static_cast<OtherThreadWindow*>(param);
        self->window = CreateWindowExA(0, "EDIT", "other thread", WS_POPUP | WS_VISIBLE | WS_BORDER, 300, 500, 200,
                                       24, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        SetEvent(self->ready);
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        DestroyWindow(self->window);
        return 0;
    }
};

TEST_F(BoxTest, ForceFocusReachesAWindowOfAnotherThread) {
    OtherThreadWindow other;
    HANDLE thread = CreateThread(nullptr, 0, OtherThreadWindow::Run, &other, 0, &other.threadId);
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(WaitForSingleObject(other.ready, 5000), WAIT_OBJECT_0);
    ASSERT_NE(other.window, nullptr);
    ASSERT_TRUE(MakeForeground(host_.hwnd()));
    SetFocus(other_);

    ForceFocus(other.window);
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    const bool focused =
        PumpUntil([&] { return GetGUIThreadInfo(other.threadId, &info) && info.hwndFocus == other.window; }, 1000);
    EXPECT_TRUE(focused);
    EXPECT_FALSE(AttachThreadInput(GetCurrentThreadId(), other.threadId, FALSE)) << "left attached";

    PostThreadMessageA(other.threadId, WM_QUIT, 0, 0);
    WaitForSingleObject(thread, 5000);
    CloseHandle(thread);
    CloseHandle(other.ready);
}

TEST_F(BoxTest, ForceFocusOnAWindowThatIsGoneChangesNothing) {
    Prepare("x", {0, 0});
    HWND gone = CreateWindowExA(0, "EDIT", "", WS_CHILD, 0, 0, 10, 10, host_.hwnd(), nullptr, nullptr, nullptr);
    DestroyWindow(gone);
    FocusAndSelectAll(gone);
    PumpFor(20);
    EXPECT_EQ(GetFocus(), other_);
    EXPECT_EQ(ReadSelection(box_), (Selection{0, 0}));
}

}  // namespace
