// Files that others put where the program looks, end to end: libraries planted under the
// names the process loads, and engine files beside the program that are not its own. None
// of them may ever run; the program's own engine is written over what it can replace, and
// what it cannot replace stops it with its fatal error.
//
// The planted library (SKIN_PLANTED_DLL) leaves a mark file beside itself when it is
// loaded, and exports the engine's two entries so that it also passes for an engine.
#include "program_runs.h"
#include "skin_test_files.h"

#include <gtest/gtest.h>

#include "common/raii.h"

using namespace skin_testing;

namespace {

// Every library a start of the program loaded by name under Wine 8 (x86_64) and Wine 10
// (i686), from loader traces (WINEDEBUG=+loaddll), and the ones Windows loads on its
// behalf for frames and version checks (dwmapi, uxtheme, version).
const char* const kLoadedByName[] = {
    "advapi32.dll", "combase.dll", "comctl32.dll", "coml2.dll",  "dwmapi.dll",   "gdi32.dll",
    "imm32.dll",    "kernel32.dll", "kernelbase.dll", "msimg32.dll", "msvcrt.dll", "ole32.dll",
    "rpcrt4.dll",   "sechost.dll", "shcore.dll",  "shell32.dll", "shlwapi.dll", "ucrtbase.dll",
    "user32.dll",   "uxtheme.dll", "version.dll", "win32u.dll",  "zlib1.dll",
};

const std::string kPlantedLibrary = WindowsPathOf(SKIN_PLANTED_DLL);

// The size of a library's image in memory (SizeOfImage of its optional header, at the same
// place in PE32 and PE32+ files); 0 when the bytes are no PE file.
DWORD ImageSizeOf(const std::string& file) {
    if (file.size() < 0x40 || file.compare(0, 2, "MZ") != 0) return 0;
    DWORD peOffset = 0;
    file.copy(reinterpret_cast<char*>(&peOffset), sizeof peOffset, 0x3C);
    const std::string::size_type sizeOffset = peOffset + 24 + 56;
    if (sizeOffset + sizeof(DWORD) > file.size() || file.compare(peOffset, 4, std::string("PE\0\0", 4)) != 0) return 0;
    DWORD size = 0;
    file.copy(reinterpret_cast<char*>(&size), sizeof size, sizeOffset);
    return size;
}

std::string MarkOf(const std::string& libraryPath) { return libraryPath + ".mark"; }

bool StartsWith(const std::string& text, const std::string& start) {
    return text.size() >= start.size() && SameText(text.substr(0, start.size()), start);
}

// A planted library's mark, or "" when none of them left one.
std::string AnyMark(const std::vector<std::string>& libraries) {
    for (const std::string& library : libraries) {
        if (AttributesOf(MarkOf(library)) != INVALID_FILE_ATTRIBUTES) return MarkOf(library);
    }
    return std::string();
}

// Runs the search probe in its folder with the given current folder; its exit code, or
// STILL_ACTIVE when it does not end in time.
DWORD RunSearchProbe(const std::string& exe, const std::string& currentFolder, const std::string& arguments) {
    std::string line = "\"" + exe + "\" " + arguments;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(exe.c_str(), &line[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        currentFolder.c_str(), &si, &info)) {
        ADD_FAILURE() << "cannot start " << exe << ": " << GetLastError();
        return STILL_ACTIVE;
    }
    KernelHandle process(info.hProcess);
    KernelHandle thread(info.hThread);
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(process.get(), kStartTimeoutMs) != WAIT_OBJECT_0) TerminateProcess(process.get(), 1);
    GetExitCodeProcess(process.get(), &code);
    return code;
}

// What the program's start-up does before any window: the libraries that system components
// load by name on its behalf later on (Windows' user32 and common controls load uxtheme and
// the like) come from the system folder alone. Without it, the same load finds the planted
// library, which shows that the probe would see one. Of the names tried, only dwmapi shows it
// under Wine: uxtheme and version are loaded at every start already, and a planted winmm was
// not loaded even without the restriction.
TEST(DllSearch, AfterStartUpALoadByNameFindsNoLibraryBesideTheProgramInTheCurrentFolderOrOnPath) {
    const std::string name = "dwmapi.dll";
    WorkFolder beside("search_beside");
    WorkFolder current("search_current");
    WorkFolder onPath("search_on_path");
    const std::string probe = beside.path() + "\\dll_search_probe.exe";
    ASSERT_TRUE(CopyFileA(WindowsPathOf(SKIN_DLL_SEARCH_PROBE).c_str(), probe.c_str(), FALSE));
    std::vector<std::string> planted;
    for (const WorkFolder* place : std::vector<const WorkFolder*>{&beside, &current, &onPath}) {
        planted.push_back(place->path() + "\\" + name);
        ASSERT_TRUE(CopyFileA(kPlantedLibrary.c_str(), planted.back().c_str(), FALSE)) << planted.back();
    }
    FolderOnPath path(onPath.path());

    EXPECT_EQ(RunSearchProbe(probe, current.path(), "unrestricted " + name), 0u);
    ASSERT_NE(AnyMark(planted), "") << "the probe loads no planted library even unrestricted";
    for (const std::string& library : planted) DeleteFileA(MarkOf(library).c_str());

    EXPECT_EQ(RunSearchProbe(probe, current.path(), "restricted " + name), 0u) << "the system's own was not loaded";
    EXPECT_EQ(AnyMark(planted), "");
}

TEST_F(InstallerTest, LibrariesPlantedBesideTheProgramInTheCurrentFolderAndOnPathAreNotLoaded) {
    ProgramFolder folder("planted_beside");
    WorkFolder current("planted_current");
    WorkFolder onPath("planted_on_path");
    std::vector<std::string> planted;
    for (const WorkFolder* place : std::vector<const WorkFolder*>{&folder, &current, &onPath}) {
        for (const char* name : kLoadedByName) {
            planted.push_back(place->path() + "\\" + name);
            ASSERT_TRUE(CopyFileA(kPlantedLibrary.c_str(), planted.back().c_str(), FALSE)) << planted.back();
        }
    }
    UseTestLog(folder.LogPath());
    {
        FolderOnPath path(onPath.path());
        ProgramRun run(folder, current.path());
        HWND window = run.WaitForMainWindow();
        EXPECT_EQ(AnyMark(planted), "");
        ASSERT_NE(window, nullptr);
        // None of the process's modules from the three folders is the planted library. Wine
        // names a built-in library it loads in place of a file it found after that file, so
        // its own kernel32 and the like show with planted paths, but with their own sizes.
        const DWORD plantedSize = ImageSizeOf(WholeFile(kPlantedLibrary));
        ASSERT_NE(plantedSize, 0u);
        const std::vector<LoadedModule> modules = run.LoadedModules();
        ASSERT_GT(modules.size(), 1u) << modules.front().path;
        for (const LoadedModule& module : modules) {
            const bool inPlantedFolder = StartsWith(module.path, folder.path() + "\\") ||
                                         StartsWith(module.path, current.path() + "\\") ||
                                         StartsWith(module.path, onPath.path() + "\\");
            EXPECT_FALSE(inPlantedFolder && module.size == plantedSize) << module.path;
        }
        EXPECT_FALSE(run.ShowsMessageBox());
        EXPECT_EQ(run.Close(window), 0u);
    }
    EXPECT_EQ(AnyMark(planted), "");
    // Skinned: the engine got the skin and the Aero switch.
    EXPECT_EQ(LogLines(folder.LogPath()), (std::vector<std::string>{AttachLine(), kSetAeroLine}));
}

// A foreign engine, hidden beside the program and held open by another program so that it
// cannot be replaced: it never runs, and the program stops saying the file is in use.
TEST_F(InstallerTest, AForeignEngineThatCannotBeReplacedIsNeverLoaded) {
    ASSERT_EQ(StrayEngineOnSearchPath(), "");
    ProgramFolder folder("foreign_engine_held");
    ASSERT_TRUE(CopyFileA(kPlantedLibrary.c_str(), folder.LibraryPath().c_str(), FALSE));
    ASSERT_TRUE(SetFileAttributesA(folder.LibraryPath().c_str(), FILE_ATTRIBUTE_HIDDEN));
    const std::string foreign = WholeFile(folder.LibraryPath());
    UseTestLog(folder.LogPath());
    {
        // Open the way a virus scanner or an indexer holds a file: reading, sharing reading.
        KernelHandle holder(CreateFileA(folder.LibraryPath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(holder.valid()) << GetLastError();
        ProgramRun run(folder);
        HWND box = run.WaitForMessageBox();
        ASSERT_NE(box, nullptr);
        const std::string texts = TextsOf(box, "占用");
        EXPECT_TRUE(Contains(texts, folder.LibraryPath().c_str())) << texts;
        EXPECT_TRUE(Contains(texts, "占用")) << texts;
        EXPECT_EQ(run.LoadedEnginePath(), "");
        ExpectStartUpStoppedBeforeTheHotkeysAndTheShow(run);
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        EXPECT_EQ(run.WaitForExit(), 0xFFFFFFFFu);
    }
    EXPECT_EQ(AttributesOf(MarkOf(folder.LibraryPath())), INVALID_FILE_ATTRIBUTES) << "the foreign engine ran";
    EXPECT_TRUE(WholeFile(folder.LibraryPath()) == foreign);
    EXPECT_TRUE(LogLines(folder.LogPath()).empty());
}

// Engine files beside the program that are not its own, as an interrupted start, an older
// version or someone else leaves them: each is written over with the program's image, made
// exactly hidden, and that is what is loaded. (Under Wine, unlike Windows, a hidden, system
// or read-only file can be re-created without clearing its attributes first, the last
// because these tests run as root; engine_file_test.cpp shows the clearing with a writer that
// refuses like Windows.)
TEST_F(InstallerTest, AnEngineFileThatIsNotTheImageIsReplacedAndTheProgramStartsSkinned) {
    const std::string older = WholeFile(WindowsPathOf(SKIN_ENGINE_DLL));
    ASSERT_LT(older.size(), kLibrarySize);
    const struct {
        const char* name;
        std::string bytes;
        DWORD attributes;
    } cases[] = {
        {"cut_short", engineImage_.substr(0, engineImage_.size() / 2), FILE_ATTRIBUTE_HIDDEN},
        {"older", older, FILE_ATTRIBUTE_HIDDEN},
        {"older_read_only", older, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM},
        {"without_set_aero", WholeFile(WindowsPathOf(SKIN_WITHOUT_AERO_DLL)), FILE_ATTRIBUTE_HIDDEN},
        {"foreign_read_only", WholeFile(kPlantedLibrary), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        ProgramFolder folder(std::string("replaced_") + c.name);
        ASSERT_TRUE(WriteWholeFile(folder.LibraryPath(), c.bytes));
        ASSERT_TRUE(SetFileAttributesA(folder.LibraryPath().c_str(), c.attributes));
        UseTestLog(folder.LogPath());
        {
            ProgramRun run(folder);
            HWND window = run.WaitForMainWindow();
            ASSERT_NE(window, nullptr);
            EXPECT_TRUE(SameText(run.LoadedEnginePath(), folder.LibraryPath())) << run.LoadedEnginePath();
            EXPECT_FALSE(run.ShowsMessageBox());
            EXPECT_EQ(run.Close(window), 0u);
        }
        EXPECT_TRUE(WholeFile(folder.LibraryPath()) == engineImage_);
        const DWORD attributes = AttributesOf(folder.LibraryPath());
        EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN) << attributes;
        EXPECT_FALSE(attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM)) << attributes;
        EXPECT_EQ(AttributesOf(MarkOf(folder.LibraryPath())), INVALID_FILE_ATTRIBUTES) << "the old file ran";
        EXPECT_EQ(LogLines(folder.LogPath()), (std::vector<std::string>{AttachLine(), kSetAeroLine}));
    }
}

}  // namespace
