// The skin installer end to end: the program under test is copied into fresh folders and
// started there, and the files it leaves, the library it loads, the engine calls it makes
// (through the engine's test log) and its fatal errors are checked from outside.
#include "program_runs.h"
#include "skin_test_files.h"

#include <gtest/gtest.h>

using namespace skin_testing;

namespace {

// The reasons the fatal error gives, as the program's message words them.
const char kNotWritableReason[] = "不可写入";

TEST_F(InstallerTest, FirstStartInAWritableFolderWritesBothFilesAndCallsTheEngine) {
    ProgramFolder folder("first_start");
    DeleteFileA(SkinFilePath().c_str());
    UseTestLog(folder.LogPath());

    ProgramRun run(folder);
    HWND window = run.WaitForMainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(SameText(run.LoadedEnginePath(), folder.LibraryPath())) << run.LoadedEnginePath();
    EXPECT_FALSE(run.ShowsMessageBox());
    // Once started, the program holds its hotkeys (which the fatal-error tests see free).
    EXPECT_FALSE(CanTakeAltKey(VK_F1));
    EXPECT_EQ(run.Close(window), 0u);

    const std::string library = WholeFile(folder.LibraryPath());
    EXPECT_EQ(library.size(), kLibrarySize);
    EXPECT_EQ(library.substr(0, 2), "MZ");
    EXPECT_TRUE(library == engineImage_);
    const DWORD attributes = AttributesOf(folder.LibraryPath());
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN) << attributes;
    EXPECT_FALSE(attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM)) << attributes;

    const std::string skin = WholeFile(SkinFilePath());
    EXPECT_EQ(skin.size(), kSkinSize);
    EXPECT_EQ(skin.substr(0, 6), std::string(".VSK\x00\x03", 6));
    EXPECT_TRUE(skin == skinData_);

    EXPECT_EQ(LogLines(folder.LogPath()), (std::vector<std::string>{AttachLine(), kSetAeroLine}));
}

TEST_F(InstallerTest, SecondStartLeavesTheLibraryUntouchedAndWritesTheSkinAfresh) {
    ProgramFolder folder("second_start");
    {
        ProgramRun first(folder);
        HWND window = first.WaitForMainWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(first.Close(window), 0u);
    }
    ASSERT_TRUE(WriteWholeFile(SkinFilePath(), "stale"));
    // Attributes the program would never set itself, so that any touch of them shows.
    ASSERT_TRUE(SetFileAttributesA(folder.LibraryPath().c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    const DWORD attributes = AttributesOf(folder.LibraryPath());
    const FILETIME written = LastWriteOf(folder.LibraryPath());
    UseTestLog(folder.LogPath());

    ProgramRun second(folder);
    HWND window = second.WaitForMainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(SameText(second.LoadedEnginePath(), folder.LibraryPath())) << second.LoadedEnginePath();
    EXPECT_EQ(second.Close(window), 0u);

    EXPECT_TRUE(WholeFile(SkinFilePath()) == skinData_);
    EXPECT_TRUE(WholeFile(folder.LibraryPath()) == engineImage_);
    EXPECT_TRUE(SameTime(LastWriteOf(folder.LibraryPath()), written)) << "the library was written again";
    EXPECT_EQ(AttributesOf(folder.LibraryPath()), attributes);
    EXPECT_EQ(LogLines(folder.LogPath()), (std::vector<std::string>{AttachLine(), kSetAeroLine}));
}

TEST_F(InstallerTest, ASecondCopyGoesOnWhenTheFirstHoldsTheLibraryLoaded) {
    ProgramFolder folder("library_in_use");
    ProgramRun first(folder);
    HWND firstWindow = first.WaitForMainWindow();
    ASSERT_NE(firstWindow, nullptr);
    ASSERT_TRUE(SameText(first.LoadedEnginePath(), folder.LibraryPath()));
    const FILETIME written = LastWriteOf(folder.LibraryPath());
    ASSERT_FALSE(CanOpenForWriting(folder.LibraryPath())) << "the loaded library is open to writing here";
    UseTestLog(folder.LogPath());

    ProgramRun second(folder);
    HWND secondWindow = second.WaitForMainWindow();
    ASSERT_NE(secondWindow, nullptr);
    EXPECT_TRUE(SameText(second.LoadedEnginePath(), folder.LibraryPath())) << second.LoadedEnginePath();
    EXPECT_FALSE(second.ShowsMessageBox());
    EXPECT_EQ(LogLines(folder.LogPath()), (std::vector<std::string>{AttachLine(), kSetAeroLine}));
    EXPECT_TRUE(SameTime(LastWriteOf(folder.LibraryPath()), written)) << "the library was written again";
    EXPECT_TRUE(WholeFile(folder.LibraryPath()) == engineImage_);

    EXPECT_EQ(second.Close(secondWindow), 0u);
    EXPECT_EQ(first.Close(firstWindow), 0u);
}

// A folder that cannot be written holds another engine (a working one, of an older build):
// it is never loaded, and the program stops saying which file and why.
TEST_F(InstallerTest, AReadOnlyFolderWithAnotherLibraryStopsTheProgramWithoutLoadingIt) {
    ASSERT_EQ(StrayEngineOnSearchPath(), "");
    ProgramFolder folder("read_only_with_library");
    const std::string older = WholeFile(WindowsPathOf(SKIN_ENGINE_DLL));
    ASSERT_LT(older.size(), kLibrarySize);
    ASSERT_TRUE(WriteWholeFile(folder.LibraryPath(), older));
    ASSERT_TRUE(SetFileAttributesA(folder.LibraryPath().c_str(), FILE_ATTRIBUTE_HIDDEN));
    UseTestLog(folder.LogPath());
    {
        ReadOnlyFolder readOnly(folder);
        ProgramRun run(folder);
        HWND box = run.WaitForMessageBox();
        ASSERT_NE(box, nullptr);
        const std::string texts = TextsOf(box, kNotWritableReason);
        EXPECT_TRUE(Contains(texts, folder.LibraryPath().c_str())) << texts;
        EXPECT_TRUE(Contains(texts, kNotWritableReason)) << texts;
        EXPECT_EQ(run.LoadedEnginePath(), "");
        ExpectStartUpStoppedBeforeTheHotkeysAndTheShow(run);
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        EXPECT_EQ(run.WaitForExit(), 0xFFFFFFFFu);
    }
    EXPECT_TRUE(WholeFile(folder.LibraryPath()) == older);
    EXPECT_TRUE(LogLines(folder.LogPath()).empty());
}

TEST_F(InstallerTest, AReadOnlyFolderWithoutALibraryStopsTheProgramAtStart) {
    ASSERT_EQ(StrayEngineOnSearchPath(), "");
    ProgramFolder folder("read_only_without_library");
    DeleteFileA(SkinFilePath().c_str());
    UseTestLog(folder.LogPath());
    ReadOnlyFolder readOnly(folder);

    ProgramRun run(folder);
    HWND box = run.WaitForMessageBox();
    ASSERT_NE(box, nullptr);
    const std::string texts = TextsOf(box, kNotWritableReason);
    EXPECT_TRUE(Contains(texts, folder.LibraryPath().c_str())) << texts;
    EXPECT_TRUE(Contains(texts, kNotWritableReason)) << texts;
    EXPECT_FALSE(Contains(texts, "Veneer_")) << texts;
    EXPECT_EQ(AttributesOf(folder.LibraryPath()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(WholeFile(SkinFilePath()) == skinData_) << "the skin is written before the engine is needed";
    EXPECT_TRUE(LogLines(folder.LogPath()).empty());
    ExpectStartUpStoppedBeforeTheHotkeysAndTheShow(run);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(run.WaitForExit(), 0xFFFFFFFFu);
}

// The program's folder refuses the library and holds none; an engine on PATH, even the
// program's own, is not looked for: the fallback searches the system folder alone.
TEST_F(InstallerTest, AnEngineOnPathIsNotLoadedWhenTheProgramsFolderHasNone) {
    ASSERT_EQ(StrayEngineOnSearchPath(), "");
    ProgramFolder folder("read_only_engine_on_path");
    WorkFolder elsewhere("engine_on_path");
    ASSERT_TRUE(WriteWholeFile(elsewhere.LibraryPath(), engineImage_));
    UseTestLog(folder.LogPath());
    {
        ReadOnlyFolder readOnly(folder);
        FolderOnPath onPath(elsewhere.path());
        ProgramRun run(folder);
        HWND box = run.WaitForMessageBox();
        ASSERT_NE(box, nullptr);
        const std::string texts = TextsOf(box, kNotWritableReason);
        EXPECT_TRUE(Contains(texts, folder.LibraryPath().c_str())) << texts;
        EXPECT_EQ(run.LoadedEnginePath(), "");
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        EXPECT_EQ(run.WaitForExit(), 0xFFFFFFFFu);
    }
    EXPECT_EQ(AttributesOf(folder.LibraryPath()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(LogLines(folder.LogPath()).empty());
}

}  // namespace
