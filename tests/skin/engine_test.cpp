// The skin engine on its own, loaded into this process: skin files good and bad, repeated
// calls, the look it gives to this thread's windows, and its test log.
#include "engine_fixture.h"
#include "skin_format.h"
#include "skin_test_files.h"
#include "support/test_windows.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace skin_testing;
using testing_support::PumpFor;
using testing_support::TestWindow;

namespace {

// Marks a copy of the skin as protected: the flags byte gets the protected flag and the password's
// hash goes in at its offset, then the bytes pass through Resealed like every altered case in the
// table. The cases below expect it accepted only with "pass"; "Pass" and "" must both be refused.
std::string Protected(std::string bytes, const char* password) {
    bytes.at(skin_format::kFlagsOffset) = static_cast<char>(skin_format::kFlagProtected);
    PutU32(bytes, skin_format::kPasswordHashOffset, skin_format::PasswordHash(password));
    return Resealed(bytes);
}

// One row of the table: a label for failure messages, a function that turns the valid skin into
// this case's bytes, the password handed to AttachEx (nullptr included), and the return expected,
// 1 for accepted and 0 for refused.
struct SkinFileCase {
    const char* what;
    std::function<std::string(std::string)> make;  // from the valid skin
    const char* password;
    int expected;
};

// Every case starts from validSkin_ and changes one thing, so a refusal points at that change
// alone. Header changes (magic, version, flag, chunk length) are resealed. "One byte changed" is
// not, and must be refused. Pictures of parts the engine does not draw, even with no frame
// pictures left at all, are still accepted.
const SkinFileCase kSkinFileCases[] = {
    {"valid", [](std::string s) { return s; }, "", 1},
    {"valid, no password at all", [](std::string s) { return s; }, nullptr, 1},
    {"valid, a password it does not need", [](std::string s) { return s; }, "secret", 1},
    {"empty file", [](std::string) { return std::string(); }, "", 0},
    {"magic and version only", [](std::string s) { return s.substr(0, 6); }, "", 0},
    {"header only", [](std::string s) { return s.substr(0, skin_format::kHeaderSize); }, "", 0},
    {"cut short", [](std::string s) { return s.substr(0, 24000); }, "", 0},
    {"one byte more", [](std::string s) { return s + '\0'; }, "", 0},
    {"one byte changed", [](std::string s) { return s.replace(12000, 1, 1, static_cast<char>(s.at(12000) ^ 0x40)); }, "", 0},
    {"other magic", [](std::string s) { s.at(3) = 'J'; return Resealed(s); }, "", 0},
    {"other version", [](std::string s) { s.at(5) = 0x02; return Resealed(s); }, "", 0},
    {"unknown flag", [](std::string s) { s.at(skin_format::kFlagsOffset) = 0x02; return Resealed(s); }, "", 0},
    {"chunk running past the end",
     [](std::string s) { PutU32(s, skin_format::kHeaderSize + 4, 0x7FFFFFF0u); return Resealed(s); }, "", 0},
    {"no palette",
     [](std::string s) {
         // The palette chunk is found by its tag, and its last tag letter is changed, so the file
         // no longer holds a chunk under that tag.
         const std::size_t at = s.find("PALT");
         s.at(at + 3) = 'X';
         return Resealed(s);
     },
     "", 0},
    {"a picture of a part the engine does not draw",
     [](std::string s) { return WithChunk(s, "IMAG", PictureBody(99, 1, 1, std::string(4, '\x7F'))); }, "", 1},
    {"no pictures of the frame at all",
     [](std::string s) {
         // Renumbers each image part from 1 to kImagePartCount to 99, leaving no picture of any
         // frame part; the case expects the file accepted all the same.
         for (std::uint16_t part = 1; part <= skin_format::kImagePartCount; ++part) s = WithPartRenumbered(s, part, 99);
         return s;
     },
     "", 1},
    {"a second caption picture",
     [](std::string s) { return WithChunk(s, "IMAG", PictureBody(1, 1, 1, std::string(4, '\x7F'))); }, "", 0},
    {"a caption picture without pixels",
     [](std::string s) { return WithChunk(WithPartRenumbered(s, 1, 99), "IMAG", PictureBody(1, 0, 30, "")); }, "", 0},
    {"a picture one byte short of its pixels",
     [](std::string s) { return WithChunk(WithPartRenumbered(s, 1, 99), "IMAG", PictureBody(1, 1, 2, std::string(7, 'x'))); },
     "", 0},
    // 32768 x 32768 pixels of 4 bytes are 2^32 bytes, which a 32-bit product takes for 0.
    {"a picture whose byte count wraps to nothing in 32 bits",
     [](std::string s) { return WithChunk(WithPartRenumbered(s, 1, 99), "IMAG", PictureBody(1, 0x8000, 0x8000, "")); },
     "", 0},
    {"a button strip of whole cells",
     [](std::string s) { return WithChunk(WithPartRenumbered(s, 6, 99), "IMAG", PictureBody(6, 8, 6, std::string(192, 'x'))); },
     "", 1},
    {"a button strip that does not divide into four glyphs",
     [](std::string s) { return WithChunk(WithPartRenumbered(s, 6, 99), "IMAG", PictureBody(6, 10, 6, std::string(240, 'x'))); },
     "", 0},
    {"a button strip that does not divide into three states",
     [](std::string s) { return WithChunk(WithPartRenumbered(s, 6, 99), "IMAG", PictureBody(6, 8, 4, std::string(128, 'x'))); },
     "", 0},
    {"protected, right password", [](std::string s) { return Protected(s, "pass"); }, "pass", 1},
    {"protected, wrong password", [](std::string s) { return Protected(s, "pass"); }, "Pass", 0},
    {"protected, empty password", [](std::string s) { return Protected(s, "pass"); }, "", 0},
};

// EXPECT rather than ASSERT, so one failing case does not hide the rest; c.what names the failing
// case in the message.
TEST_F(EngineTest, AttachExAcceptsOnlyAValidSkinFile) {
    for (const SkinFileCase& c : kSkinFileCases) {
        EXPECT_EQ(AttachBytes(c.make(validSkin_), c.password), c.expected) << c.what;
    }
}

// The skin file is deleted first, so skinPath_ names nothing; then a folder, an empty path and a
// null path, with and without a password, must all return 0.
TEST_F(EngineTest, AttachExRefusesPathsThatNameNoFile) {
    DeleteFileA(skinPath_.c_str());
    EXPECT_EQ(attachEx_(skinPath_.c_str(), ""), 0);
    EXPECT_EQ(attachEx_(TempPath().c_str(), ""), 0);  // a folder
    EXPECT_EQ(attachEx_("", ""), 0);
    EXPECT_EQ(attachEx_(nullptr, ""), 0);
    EXPECT_EQ(attachEx_(nullptr, nullptr), 0);
}

// A window counts as given the look when it carries the kLookProperty window property with any
// non-null value.
bool HasLook(HWND window) { return GetPropA(window, kLookProperty) != nullptr; }

// Only top-level windows of the calling thread get the look, both those present at the call and
// those made after it; children never do. A window made on another thread gets none.
TEST_F(EngineTest, AttachExGivesTheThreadsTopLevelWindowsPresentAndFutureTheLook) {
    TestWindow present({{0, 0, 100, 100}, WS_POPUP});
    TestWindow child({{1, 1, 20, 20}, WS_CHILD, 0, present.hwnd()});
    HWND otherThreadsWindow = nullptr;
    ASSERT_EQ(AttachBytes(validSkin_, ""), 1);
    EXPECT_TRUE(HasLook(present.hwnd()));
    EXPECT_FALSE(HasLook(child.hwnd()));

    TestWindow future({{0, 0, 100, 100}, WS_OVERLAPPEDWINDOW});
    TestWindow futureChild({{1, 1, 20, 20}, WS_CHILD, 0, future.hwnd()});
    EXPECT_TRUE(HasLook(future.hwnd()));
    EXPECT_FALSE(HasLook(futureChild.hwnd()));

    // The window is made and checked on a thread of its own, which is joined before its handle is
    // checked, proving the thread really made a window.
    std::thread([&] {
        TestWindow elsewhere({{0, 0, 100, 100}, WS_POPUP});
        otherThreadsWindow = elsewhere.hwnd();
        EXPECT_FALSE(HasLook(elsewhere.hwnd()));
    }).join();
    EXPECT_NE(otherThreadsWindow, nullptr);
}

// Three accepts in a row, then a refused skin that must not undo the look, then another accept.
// SetAero returns 1 for each value, 7 included, once a skin is attached.
TEST_F(EngineTest, RepeatedCallsAreTolerated) {
    TestWindow window({{0, 0, 100, 100}, WS_OVERLAPPEDWINDOW});
    for (int i = 0; i < 3; ++i) EXPECT_EQ(AttachBytes(validSkin_, ""), 1) << i;
    EXPECT_EQ(AttachBytes("garbage", ""), 0);
    EXPECT_TRUE(HasLook(window.hwnd())) << "a failed call keeps the look of the last good skin";
    EXPECT_EQ(AttachBytes(validSkin_, ""), 1);
    // Wine's DWM takes the backdrop of the skinned window.
    for (int on : {1, 1, 0, 0, 1, 7}) EXPECT_EQ(setAero_(on), 1) << on;
}

// Without a skin no window is skinned: the backdrop goes nowhere, and nothing took it.
TEST_F(EngineTest, SetAeroWithoutASkinIsToleratedAndTakenByNoWindow) {
    // With no skin attached, SetAero returns 0 for both 1 and 0, and a window made in between gets
    // no look.
    EXPECT_EQ(setAero_(1), 0);
    TestWindow window({{0, 0, 100, 100}, WS_POPUP});
    EXPECT_FALSE(HasLook(window.hwnd()));
    EXPECT_EQ(setAero_(0), 0);
}

// A lambda converts only to a function pointer of the default calling convention, which
// on i686 is not the CALLBACK (__stdcall) that EnumWindows takes.
BOOL CALLBACK CountIfThisProcess(HWND window, LPARAM param) {
    // Counts the window only when its process id is this process's own, and returns TRUE so that
    // EnumWindows goes on to the next window.
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == GetCurrentProcessId()) ++*reinterpret_cast<int*>(param);
    return TRUE;
}

int WindowsOfThisProcess() {
    int count = 0;
    EnumWindows(CountIfThisProcess, reinterpret_cast<LPARAM>(&count));
    return count;
}

// The count of this process's top-level windows must not change across good and bad calls.
// PumpFor(200) gives any window the engine might open time to appear.
TEST_F(EngineTest, ShowsNothingWhetherItSucceedsOrFails) {
    const int before = WindowsOfThisProcess();
    AttachBytes(validSkin_, "");
    AttachBytes("", "");
    attachEx_(nullptr, nullptr);
    setAero_(1);
    PumpFor(200);
    EXPECT_EQ(WindowsOfThisProcess(), before);
}

// While a log is named, each call adds one tab-separated line: the entry's name, its arguments
// ("(null)" for null) and its result. The SetAero(1) after UseTestLog("") must leave no line.
TEST_F(EngineTest, ReportsEachCallToTheTestLogOnlyWhileItIsNamed) {
    const std::string log = TempPath() + "skin_engine_test.log";
    UseTestLog(log);
    ASSERT_TRUE(WriteWholeFile(skinPath_, validSkin_));
    attachEx_(skinPath_.c_str(), "pw");
    attachEx_(nullptr, nullptr);
    setAero_(0);
    UseTestLog("");
    setAero_(1);
    const std::vector<std::string> expected = {
        "Veneer_AttachEx\t" + skinPath_ + "\tpw\t1",
        "Veneer_AttachEx\t(null)\t(null)\t0",
        "Veneer_SetAero\t0\t0",  // no window is skinned, so none took it
    };
    EXPECT_EQ(LogLines(log), expected);
    DeleteFileA(log.c_str());
}

// A window made after the engine is freed must get no look; PumpFor(50) leaves time for anything
// the engine might still do to it.
TEST_F(EngineTest, WindowsCreatedAfterUnloadingAreLeftAlone) {
    ASSERT_EQ(AttachBytes(validSkin_, ""), 1);
    FreeLibrary(engine_);
    engine_ = nullptr;
    TestWindow after({{0, 0, 100, 100}, WS_POPUP});
    PumpFor(50);
    EXPECT_FALSE(HasLook(after.hwnd()));
}

}  // namespace
