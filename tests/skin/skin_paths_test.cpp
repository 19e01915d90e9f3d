// The installer's path rules, as tables. "\xD5\x5C" is one GBK character whose second byte
// is the code of a backslash, which must never be taken for one.
#include "skin/skin_paths.h"

#include <gtest/gtest.h>

namespace {

constexpr UINT kGbk = 936;

struct LibraryPathCase {
    const char* modulePath;
    const char* libraryPath;
};

constexpr LibraryPathCase kLibraryPathCases[] = {
    {"R:\\prog.exe", "R:\\Veneer.dll"},
    {"Z:\\tmp\\some folder\\prog.exe", "Z:\\tmp\\some folder\\Veneer.dll"},
    {"\\\\server\\share\\prog.exe", "\\\\server\\share\\Veneer.dll"},
    {"C:\\\xD5\x5C\\prog.exe", "C:\\\xD5\x5C\\Veneer.dll"},
    {"C:\\tools\\\xD5\x5Cprog.exe", "C:\\tools\\Veneer.dll"},
};

TEST(LibraryPath, IsTheProgramDirectoryThenOneBackslashAndTheLibraryName) {
    for (const LibraryPathCase& c : kLibraryPathCases) {
        EXPECT_EQ(LibraryPathIn(ProgramDirectoryOf(c.modulePath, kGbk)), c.libraryPath) << c.modulePath;
    }
}

TEST(ProgramDirectory, HasNoTrailingBackslashAndIsTheDriveAloneInARoot) {
    EXPECT_EQ(ProgramDirectoryOf("R:\\prog.exe", kGbk), "R:");
    EXPECT_EQ(ProgramDirectoryOf("C:\\a\\b\\prog.exe", kGbk), "C:\\a\\b");
}

struct SkinFilePathCase {
    const char* tempPath;
    const char* skinFilePath;
};

constexpr SkinFilePathCase kSkinFilePathCases[] = {
    {"C:\\users\\root\\Temp\\", "C:\\users\\root\\Temp\\veneer.vsk"},
    {"C:\\users\\root\\Temp", "C:\\users\\root\\Temp\\veneer.vsk"},
    {"C:\\", "C:\\veneer.vsk"},
    {"", "\\veneer.vsk"},
    {"C:\\\xD5\x5C", "C:\\\xD5\x5C\\veneer.vsk"},
    {"C:\\\xD5\x5C\\", "C:\\\xD5\x5C\\veneer.vsk"},
};

TEST(SkinFilePath, HasExactlyOneBackslashBeforeTheFileName) {
    for (const SkinFilePathCase& c : kSkinFilePathCases) {
        EXPECT_EQ(SkinFilePathIn(c.tempPath, kGbk), c.skinFilePath) << '"' << c.tempPath << '"';
    }
}

TEST(ReadPaths, GiveThisProgramsDirectory) {
    char module[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, module, MAX_PATH);
    const std::string directory = ReadProgramDirectory();
    EXPECT_EQ(directory + "\\skin_tests.exe", module);
}

// "C:\", a folder of 100 bytes, a backslash, then another folder and a backslash: the whole
// path `length` bytes long.
std::string TempPathOfLength(size_t length) {
    return "C:\\" + std::string(100, 'd') + "\\" + std::string(length - 3 - 101 - 1, 'e') + "\\";
}

// The temporary-files path (set through TMP, which the system reads first) is read into a
// 260-byte buffer: a path that fits comes back whole; a longer one comes back as "", never cut
// short. Windows gives paths up to 259 bytes (260 with the terminating zero); Wine refuses
// those over 258 bytes itself, so the 259-byte path, whole on Windows, is not a case here.
TEST(ReadPaths, TheTempPathComesBackWholeWhenItFitsAndLongerOnesAsEmpty) {
    std::string saved(32768, '\0');
    const DWORD savedLength = GetEnvironmentVariableA("TMP", &saved[0], static_cast<DWORD>(saved.size()));
    const struct {
        size_t length;
        bool fits;
    } cases[] = {{120, true}, {258, true}, {260, false}, {300, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string path = TempPathOfLength(c.length);
        ASSERT_EQ(path.size(), c.length);
        ASSERT_TRUE(SetEnvironmentVariableA("TMP", path.c_str()));
        EXPECT_EQ(ReadTempPath(), c.fits ? path : std::string());
    }
    SetEnvironmentVariableA("TMP", savedLength ? saved.c_str() : nullptr);
}

}  // namespace
