// Files for the skin tests: paths of the build's own products, whole-file reads and
// writes, and the engine's test log.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "support/test_windows.h"

namespace skin_testing {

// The Windows path of a file of the build tree (see testing_support::WindowsPathOf).
using testing_support::WindowsPathOf;

// A file's whole contents; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);
std::string WholeFile(const std::string& path);  // "" when it cannot be read
bool WriteWholeFile(const std::string& path, const std::string& bytes);

// GetFileAttributesA, INVALID_FILE_ATTRIBUTES for a missing file.
DWORD AttributesOf(const std::string& path);

// The temporary-files path as this process sees it (the programs it starts see the same).
std::string TempPath();

// The lines of the engine's test log, without their CR LF; none for a missing log.
std::vector<std::string> LogLines(const std::string& path);

// Points the engine's test log (VENEER_TEST_LOG) of this process, and of the processes it
// starts from now on, at a new empty file; "" switches the log off.
void UseTestLog(const std::string& path);

}  // namespace skin_testing
