// The byte blocks among the program's resources and writing them to files.
#pragma once

#include <windows.h>

#include <string>

struct ResourceBlock {
    const void* data = nullptr;
    DWORD size = 0;
};

// An RCDATA resource of the program's own module; empty when it is missing.
ResourceBlock ReadResourceBlock(int resourceId);

// Creates or replaces the file (GENERIC_WRITE, no sharing, CREATE_ALWAYS, normal
// attributes) and writes the whole block. A file that cannot be opened is left alone, a
// write that stops part-way leaves what was written. An empty block (a missing resource)
// writes nothing at all. Gives ERROR_SUCCESS when the whole block was written, else the
// system's error (ERROR_HANDLE_DISK_FULL for a write cut short without one, and
// ERROR_RESOURCE_DATA_NOT_FOUND for an empty block).
DWORD WriteBlock(const std::string& path, const ResourceBlock& block);
