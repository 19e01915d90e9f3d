// The process's search for libraries loaded by name, kept to the system folder.
#pragma once

// Makes every later load by name, the program's own and those that system components make
// on its behalf, search the system folder only: never the program's folder (which may be a
// Downloads folder anyone can drop files into), the current folder or PATH. Systems with
// SetDefaultDllDirectories (Windows 8 and later, Windows 7 with KB2533623) get exactly
// that; older ones at least lose the current folder (SetDllDirectoryA("")). Called first
// thing, before any window exists.
void KeepDllSearchToSystemFolder();
