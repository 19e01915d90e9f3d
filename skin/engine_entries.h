// The skin engine's entries, reached without a load-time dependency on Veneer.dll: the
// library is loaded at the first call of an entry, first from the given path and then by
// name through the system's search order, and each entry's address is looked up on its
// own first call and reused after that. A library that cannot be loaded, or that lacks
// the entry, stops the program: one error message that names it, then exit code -1.
#pragma once

#include <string>

int CallAttachEx(const std::string& libraryPath, const char* skinPath, const char* password);
int CallSetAero(const std::string& libraryPath, int on);
