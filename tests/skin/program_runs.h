// Starts of the program under test from fresh folders, for the installer tests: the folders
// it runs from (writable, made read-only, put on PATH), one run of it with its windows,
// loaded modules and exit code, and what its engine's test log should hold.
//
// The program under test is named in tests/skin/CMakeLists.txt (SKIN_PROGRAM_EXE and
// SKIN_PROGRAM_WINDOW_CLASS): a program that installs the skin while its main window is
// created and ends with exit code 0 when that window is closed.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace skin_testing {

constexpr DWORD kStartTimeoutMs = 15000;
constexpr DWORD kLibrarySize = 88576;
constexpr DWORD kSkinSize = 24409;

bool SameText(const std::string& a, const std::string& b);
bool Contains(const std::string& text, const char* part);

// Whether an existing file could be written to, without changing it.
bool CanOpenForWriting(const std::string& path);

// Runs a Unix shell command line; its status file goes to the work area.
bool RunShell(const std::string& command);

// A fresh, empty folder of the work area. The Unix side removes what an earlier run left,
// even files it made immutable.
class WorkFolder {
public:
    explicit WorkFolder(const std::string& name);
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
    explicit ProgramFolder(const std::string& name);
    std::string ProgramPath() const;
    std::string LogPath() const { return path() + ".log"; }
};

std::string PathVariable();

// A folder put in front of PATH for the programs started while the object lives.
class FolderOnPath {
public:
    explicit FolderOnPath(const std::string& folder);
    ~FolderOnPath();
    FolderOnPath(const FolderOnPath&) = delete;
    FolderOnPath& operator=(const FolderOnPath&) = delete;

private:
    std::string previous_;
};

// A Veneer.dll that a started program's search by name would find outside its own folder,
// in the system folders or on PATH (this test program's folder, which other tests write a
// library into, is not on that search path); "" when there is none.
std::string StrayEngineOnSearchPath();

// Whether this process can take Alt plus the key as a hotkey (given back at once); false
// while another program holds it.
bool CanTakeAltKey(UINT key);

// The folder and every file in it made immutable (chattr +i, which holds even for root),
// so that nothing in it can be created, replaced or given other attributes; undone at the
// end. The cleanup test skin_work_unlock undoes it too, should a run be cut short.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const ProgramFolder& folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

private:
    const ProgramFolder& folder_;
};

// A module of a process: its full path and the size of its image in memory.
struct LoadedModule {
    std::string path;
    DWORD size;
};

// One start of the program from its folder, which is also its current folder unless
// another is named; ended with the object if it still runs.
class ProgramRun {
public:
    explicit ProgramRun(const ProgramFolder& folder, const std::string& currentFolder = "");
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    DWORD pid() const { return info_.dwProcessId; }

    // The main window once it is shown, which is after start-up (and with it InstallSkin)
    // is through.
    HWND WaitForMainWindow() const;
    HWND WaitForMessageBox() const;
    bool ShowsMessageBox() const;

    // The modules it has loaded; one named "(no module snapshot)" when they cannot be read.
    std::vector<LoadedModule> LoadedModules() const;
    // The full path of the Veneer.dll it has loaded; "" when none.
    std::string LoadedEnginePath() const;

    // Closes the main window and gives the exit code (STILL_ACTIVE if it does not end).
    DWORD Close(HWND mainWindow);
    DWORD WaitForExit();

private:
    HWND WaitForWindowOfClass(const char* className, bool shown) const;

    PROCESS_INFORMATION info_{};
};

// Start-up stopped by a fatal error of the engine, seen while its box is up: the main window
// is made before the skin is installed but shown only after, and the hotkeys are registered
// only after, so the window exists and is hidden, and Alt+F1 and Alt+F2 are still free.
void ExpectStartUpStoppedBeforeTheHotkeysAndTheShow(const ProgramRun& run);

// Every text of a message box, one line per control. The box can be found before its
// message is set (its icon control may already answer with bytes of its own), so this
// waits, bounded, until the part the caller looks for appears.
std::string TextsOf(HWND box, const char* awaited);

std::string SkinFilePath();

// The engine's test log after a start that attached the skin and switched Aero on.
std::string AttachLine();
extern const char kSetAeroLine[];

FILETIME LastWriteOf(const std::string& path);
bool SameTime(const FILETIME& a, const FILETIME& b);

}  // namespace skin_testing

#include <gtest/gtest.h>

namespace skin_testing {

// The build's engine image and skin data, read once per test; the engine's test log off
// afterwards.
class InstallerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string engineImage_;
    std::string skinData_;
};

}  // namespace skin_testing
