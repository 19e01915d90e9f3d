// The skin installer end to end: the program under test is copied into fresh folders and
// started there, and the files it leaves, the library it loads, the engine calls it makes
// (through the engine's test log) and its fatal errors are checked from outside.
//
// The program under test is named in tests/skin/CMakeLists.txt (SKIN_PROGRAM_EXE and
// SKIN_PROGRAM_WINDOW_CLASS): a program that installs the skin while its main window is
// created and ends with exit code 0 when that window is closed.
#include "skin_test_files.h"
#include "support/test_windows.h"

#include <gtest/gtest.h>
#include <tlhelp32.h>

#include "common/raii.h"

using namespace skin_testing;
using testing_support::PumpUntil;
using testing_support::TopLevelWindowOf;

namespace {

const std::string kProgramExe = WindowsPathOf(SKIN_PROGRAM_EXE);
constexpr char kProgramWindowClass[] = SKIN_PROGRAM_WINDOW_CLASS;

constexpr DWORD kStartTimeoutMs = 15000;
constexpr DWORD kLibrarySize = 88576;
constexpr DWORD kSkinSize = 24409;

std::string FileNameOf(const std::string& path) { return path.substr(path.find_last_of('\\') + 1); }

bool SameText(const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) == 0; }

// Whether an existing file could be written to, without changing it.
bool CanOpenForWriting(const std::string& path) {
    KernelHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.valid();
}

// Runs a Unix shell command line; its status file goes to the work area.
bool RunShell(const std::string& command) { return testing_support::RunShell(command, SKIN_WORK_DIR); }

// A fresh, empty folder of the work area. The Unix side removes what an earlier run left,
// even files it made immutable.
class WorkFolder {
public:
    explicit WorkFolder(const std::string& name)
        : unixPath_(std::string(SKIN_WORK_DIR) + "/" + name), path_(WindowsPathOf(unixPath_)) {
        EXPECT_TRUE(RunShell("mkdir -p " + std::string(SKIN_WORK_DIR) + "; [ ! -e " + unixPath_ + " ] || chattr -R -i " +
                             unixPath_ + "; rm -rf " + unixPath_ + " && mkdir " + unixPath_));
    }
    const std::string& path() const { return path_; }
    const std::string& unixPath() const { return unixPath_; }
    std::string LibraryPath() const { return path_ + "\\Veneer.dll"; }

private:
    std::string unixPath_;
    std::string path_;
};

// A work folder holding a copy of the program under test.
class ProgramFolder : public WorkFolder {
public:
    explicit ProgramFolder(const std::string& name) : WorkFolder(name) {
        EXPECT_TRUE(CopyFileA(kProgramExe.c_str(), ProgramPath().c_str(), FALSE)) << GetLastError();
    }
    std::string ProgramPath() const { return path() + "\\" + FileNameOf(kProgramExe); }
    std::string LogPath() const { return path() + ".log"; }
};

std::string PathVariable() {
    std::string value(32767, '\0');
    value.resize(GetEnvironmentVariableA("PATH", &value[0], static_cast<DWORD>(value.size())));
    return value;
}

// A folder put in front of PATH for the programs started while the object lives.
class FolderOnPath {
public:
    explicit FolderOnPath(const std::string& folder) : previous_(PathVariable()) {
        EXPECT_TRUE(SetEnvironmentVariableA("PATH", (folder + ";" + previous_).c_str()));
    }
    ~FolderOnPath() { SetEnvironmentVariableA("PATH", previous_.c_str()); }
    FolderOnPath(const FolderOnPath&) = delete;
    FolderOnPath& operator=(const FolderOnPath&) = delete;

private:
    std::string previous_;
};

// A Veneer.dll that a started program's search by name would find outside its own folder,
// in the system folders or on PATH (this test program's folder, which other tests write a
// library into, is not on that search path); "" when there is none.
std::string StrayEngineOnSearchPath() {
    char folder[MAX_PATH];
    std::string searched;
    if (GetSystemDirectoryA(folder, MAX_PATH)) searched += std::string(folder) + ";";
    if (GetWindowsDirectoryA(folder, MAX_PATH)) searched += std::string(folder) + ";";
    searched += PathVariable();
    char found[MAX_PATH] = {};
    return SearchPathA(searched.c_str(), "Veneer.dll", nullptr, MAX_PATH, found, nullptr) ? found : "";
}

// Whether this process can take Alt plus the key as a hotkey (given back at once); false
// while another program holds it.
bool CanTakeAltKey(UINT key) {
    if (!RegisterHotKey(nullptr, 1, MOD_ALT, key)) return false;
    UnregisterHotKey(nullptr, 1);
    return true;
}

// The folder and every file in it made immutable (chattr +i, which holds even for root),
// so that nothing in it can be created, replaced or given other attributes; undone at the
// end. The cleanup test skin_work_unlock undoes it too, should a run be cut short.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const ProgramFolder& folder) : folder_(folder) {
        EXPECT_TRUE(RunShell("chattr +i " + folder.unixPath() + " " + folder.unixPath() + "/*"));
        const std::string probe = folder.path() + "\\probe";
        EXPECT_FALSE(WriteWholeFile(probe, "x")) << "the folder is still writable";
        EXPECT_FALSE(CanOpenForWriting(folder.ProgramPath())) << "its files are still writable";
    }
    ~ReadOnlyFolder() { EXPECT_TRUE(RunShell("chattr -R -i " + folder_.unixPath())); }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

private:
    const ProgramFolder& folder_;
};

// One start of the program from its folder (also its current directory); ended with the
// object if it still runs.
class ProgramRun {
public:
    explicit ProgramRun(const ProgramFolder& folder) {
        const std::string exe = folder.ProgramPath();
        std::string line = "\"" + exe + "\"";
        STARTUPINFOA si{};
        si.cb = sizeof si;
        if (!CreateProcessA(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder.path().c_str(), &si,
                            &info_)) {
            ADD_FAILURE() << "cannot start " << exe << ": " << GetLastError();
            info_ = PROCESS_INFORMATION{};
        }
    }
    ~ProgramRun() {
        if (!info_.hProcess) return;
        if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(info_.hProcess, 1);
            WaitForSingleObject(info_.hProcess, 5000);
        }
        CloseHandle(info_.hThread);
        CloseHandle(info_.hProcess);
    }
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    DWORD pid() const { return info_.dwProcessId; }

    // The main window once it is shown, which is after start-up (and with it InstallSkin)
    // is through.
    HWND WaitForMainWindow() const { return WaitForWindowOfClass(kProgramWindowClass, true); }
    HWND WaitForMessageBox() const { return WaitForWindowOfClass("#32770", false); }
    bool ShowsMessageBox() const { return TopLevelWindowOf(pid(), "#32770") != nullptr; }

    // The full path of the Veneer.dll it has loaded; "" when none.
    std::string LoadedEnginePath() const {
        KernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid()));
        if (!snapshot.valid()) return "(no module snapshot)";
        MODULEENTRY32 module{};
        module.dwSize = sizeof module;
        for (BOOL ok = Module32First(snapshot.get(), &module); ok; ok = Module32Next(snapshot.get(), &module)) {
            if (SameText(module.szModule, "Veneer.dll")) return module.szExePath;
        }
        return std::string();
    }

    // Closes the main window and gives the exit code (STILL_ACTIVE if it does not end).
    DWORD Close(HWND mainWindow) {
        PostMessageA(mainWindow, WM_CLOSE, 0, 0);
        return WaitForExit();
    }

    DWORD WaitForExit() {
        if (!info_.hProcess) return STILL_ACTIVE;
        WaitForSingleObject(info_.hProcess, kStartTimeoutMs);
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(info_.hProcess, &code);
        return code;
    }

private:
    HWND WaitForWindowOfClass(const char* className, bool shown) const {
        HWND found = nullptr;
        PumpUntil(
            [&] {
                found = TopLevelWindowOf(pid(), className);
                if (found && shown && !IsWindowVisible(found)) found = nullptr;
                return found != nullptr || WaitForSingleObject(info_.hProcess, 0) != WAIT_TIMEOUT;
            },
            kStartTimeoutMs);
        return found;
    }

    PROCESS_INFORMATION info_{};
};

// Start-up stopped by a fatal error of the engine, seen while its box is up: the main window
// is made before the skin is installed but shown only after, and the hotkeys are registered
// only after, so the window exists and is hidden, and Alt+F1 and Alt+F2 are still free.
void ExpectStartUpStoppedBeforeTheHotkeysAndTheShow(const ProgramRun& run) {
    HWND mainWindow = TopLevelWindowOf(run.pid(), kProgramWindowClass);
    ASSERT_NE(mainWindow, nullptr);
    EXPECT_FALSE(IsWindowVisible(mainWindow));
    EXPECT_TRUE(CanTakeAltKey(VK_F1)) << "the program holds Alt+F1";
    EXPECT_TRUE(CanTakeAltKey(VK_F2)) << "the program holds Alt+F2";
}

BOOL CALLBACK AppendChildText(HWND child, LPARAM param) {
    char text[1024] = {};
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(child, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 1000,
                        &ignored);
    *reinterpret_cast<std::string*>(param) += std::string(text) + "\n";
    return TRUE;
}

// Every text of a message box, one line per control. The box can be found before its
// message is set (its icon control may already answer with bytes of its own), so this
// waits, bounded, until the part the caller looks for appears.
std::string TextsOf(HWND box, const char* awaited) {
    std::string texts;
    PumpUntil(
        [&] {
            texts.clear();
            EnumChildWindows(box, AppendChildText, reinterpret_cast<LPARAM>(&texts));
            return texts.find(awaited) != std::string::npos;
        },
        5000);
    return texts;
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

std::string SkinFilePath() { return TempPath() + "veneer.vsk"; }

std::string AttachLine() { return "Veneer_AttachEx\t" + SkinFilePath() + "\t\t1"; }
const char kSetAeroLine[] = "Veneer_SetAero\t1\t1";

FILETIME LastWriteOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

bool operator==(const FILETIME& a, const FILETIME& b) {
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

class InstallerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ReadWholeFile(WindowsPathOf(SKIN_ENGINE_IMAGE), engineImage_));
        ASSERT_TRUE(ReadWholeFile(WindowsPathOf(SKIN_DATA_FILE), skinData_));
        ASSERT_EQ(TempPath().back(), '\\');
    }
    void TearDown() override { UseTestLog(""); }

    std::string engineImage_;
    std::string skinData_;
};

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

TEST_F(InstallerTest, SecondStartWritesTheSkinAfreshAndLoadsTheLibraryOnDisk) {
    ProgramFolder folder("second_start");
    {
        ProgramRun first(folder);
        HWND window = first.WaitForMainWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(first.Close(window), 0u);
    }
    ASSERT_TRUE(WriteWholeFile(SkinFilePath(), "stale"));
    SetFileAttributesA(folder.LibraryPath().c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    UseTestLog(folder.LogPath());

    ProgramRun second(folder);
    HWND window = second.WaitForMainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(SameText(second.LoadedEnginePath(), folder.LibraryPath())) << second.LoadedEnginePath();
    EXPECT_EQ(second.Close(window), 0u);

    EXPECT_TRUE(WholeFile(SkinFilePath()) == skinData_);
    // Windows refuses to re-create the hidden library and keeps the first start's file;
    // Wine replaces it. Either way it holds the image, with only the hidden attribute.
    EXPECT_TRUE(WholeFile(folder.LibraryPath()) == engineImage_);
    const DWORD attributes = AttributesOf(folder.LibraryPath());
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN) << attributes;
    EXPECT_FALSE(attributes & FILE_ATTRIBUTE_SYSTEM) << attributes;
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
    EXPECT_TRUE(LastWriteOf(folder.LibraryPath()) == written) << "the library was written again";
    EXPECT_TRUE(WholeFile(folder.LibraryPath()) == engineImage_);

    EXPECT_EQ(second.Close(secondWindow), 0u);
    EXPECT_EQ(first.Close(firstWindow), 0u);
}

TEST_F(InstallerTest, AReadOnlyFolderKeepsTheLibraryItHoldsAndThatOneIsLoaded) {
    ProgramFolder folder("read_only_with_library");
    // A working engine that differs from the program's image, so that a replacement shows.
    const std::string unpadded = WholeFile(WindowsPathOf(SKIN_ENGINE_DLL));
    ASSERT_LT(unpadded.size(), kLibrarySize);
    ASSERT_TRUE(WriteWholeFile(folder.LibraryPath(), unpadded));
    const DWORD attributesBefore = AttributesOf(folder.LibraryPath());
    UseTestLog(folder.LogPath());
    {
        ReadOnlyFolder readOnly(folder);
        ProgramRun run(folder);
        HWND window = run.WaitForMainWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(SameText(run.LoadedEnginePath(), folder.LibraryPath())) << run.LoadedEnginePath();
        EXPECT_FALSE(run.ShowsMessageBox());
        EXPECT_EQ(run.Close(window), 0u);
    }
    EXPECT_TRUE(WholeFile(folder.LibraryPath()) == unpadded);
    EXPECT_EQ(AttributesOf(folder.LibraryPath()), attributesBefore);
    EXPECT_EQ(LogLines(folder.LogPath()), (std::vector<std::string>{AttachLine(), kSetAeroLine}));
}

TEST_F(InstallerTest, ALibraryWithoutSetAeroStopsTheProgramAfterTheSkinIsAttached) {
    ProgramFolder folder("library_without_set_aero");
    ASSERT_TRUE(CopyFileA(WindowsPathOf(SKIN_WITHOUT_AERO_DLL).c_str(), folder.LibraryPath().c_str(), FALSE));
    UseTestLog(folder.LogPath());
    ReadOnlyFolder readOnly(folder);

    ProgramRun run(folder);
    HWND box = run.WaitForMessageBox();
    ASSERT_NE(box, nullptr);
    const std::string texts = TextsOf(box, "Veneer.dll");
    EXPECT_TRUE(Contains(texts, "Veneer.dll")) << texts;
    EXPECT_TRUE(Contains(texts, "Veneer_SetAero")) << texts;
    EXPECT_EQ(LogLines(folder.LogPath()), std::vector<std::string>{AttachLine()});
    ExpectStartUpStoppedBeforeTheHotkeysAndTheShow(run);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(run.WaitForExit(), 0xFFFFFFFFu);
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
    const std::string texts = TextsOf(box, "Veneer.dll");
    EXPECT_TRUE(Contains(texts, "Veneer.dll")) << texts;
    EXPECT_FALSE(Contains(texts, "Veneer_")) << texts;
    EXPECT_EQ(AttributesOf(folder.LibraryPath()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(WholeFile(SkinFilePath()) == skinData_) << "the skin is written before the engine is needed";
    EXPECT_TRUE(LogLines(folder.LogPath()).empty());
    ExpectStartUpStoppedBeforeTheHotkeysAndTheShow(run);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(run.WaitForExit(), 0xFFFFFFFFu);
}

TEST_F(InstallerTest, WhenTheFullPathFailsTheEngineIsLoadedByName) {
    // The program's folder refuses the library and holds none, so loading it by full path
    // fails; the only engine the search by name can find is the one put on PATH.
    ASSERT_EQ(StrayEngineOnSearchPath(), "");
    ProgramFolder folder("read_only_engine_by_name");
    WorkFolder elsewhere("engine_on_path");
    ASSERT_TRUE(CopyFileA(WindowsPathOf(SKIN_ENGINE_DLL).c_str(), elsewhere.LibraryPath().c_str(), FALSE));
    UseTestLog(folder.LogPath());
    {
        ReadOnlyFolder readOnly(folder);
        FolderOnPath onPath(elsewhere.path());
        ProgramRun run(folder);
        HWND window = run.WaitForMainWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(SameText(run.LoadedEnginePath(), elsewhere.LibraryPath())) << run.LoadedEnginePath();
        EXPECT_FALSE(run.ShowsMessageBox());
        EXPECT_EQ(run.Close(window), 0u);
    }
    EXPECT_EQ(AttributesOf(folder.LibraryPath()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(LogLines(folder.LogPath()), (std::vector<std::string>{AttachLine(), kSetAeroLine}));
}

}  // namespace
