// Where the skin installer puts its two files. The rules are plain functions over texts;
// the two Read... functions ask the system. Paths are ANSI texts, so a backslash is found
// only where it is a character of its own, never as the second byte of a double-byte
// character (which 0x5C can be in code pages such as GBK).
#pragma once

#include <windows.h>

#include <string>

constexpr char kEngineLibraryName[] = "Veneer.dll";
constexpr char kSkinFileName[] = "veneer.vsk";

// The module path cut off before its last backslash: no trailing backslash, and the drive
// letter and colon alone for a program in a drive's root. "" when there is no backslash.
std::string ProgramDirectoryOf(const std::string& modulePath, UINT codePage = CP_ACP);

// The program directory, a backslash, then Veneer.dll.
std::string LibraryPathIn(const std::string& programDirectory);

// The temporary-files path, then veneer.vsk, with exactly one backslash between them;
// "\veneer.vsk" for an empty path.
std::string SkinFilePathIn(const std::string& tempPath, UINT codePage = CP_ACP);

// The program's directory, from the main module's path (260-byte buffer).
std::string ReadProgramDirectory();

// The temporary-files path as GetTempPathA gives it (260-byte buffer); "" when it fails.
std::string ReadTempPath();

// The system folder (GetSystemDirectoryA, 260-byte buffer); "" when it fails.
std::string ReadSystemDirectory();
