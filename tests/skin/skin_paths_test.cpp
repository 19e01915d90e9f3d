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

TEST(ReadPaths, GiveThisProgramsDirectoryAndTheSystemsTempPath) {
    char module[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, module, MAX_PATH);
    const std::string directory = ReadProgramDirectory();
    EXPECT_EQ(directory + "\\skin_tests.exe", module);
    char temp[MAX_PATH + 1] = {};
    GetTempPathA(sizeof temp, temp);
    EXPECT_EQ(ReadTempPath(), temp);
}

}  // namespace
