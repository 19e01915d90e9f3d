// Loads a library by name as a system component would on the program's behalf, after the
// program's start-up restriction of the search or without it:
//   dll_search_probe restricted|unrestricted NAME
// Exit code 0 when a library was loaded, 1 when none was, 2 for wrong arguments.
#include "app/dll_search.h"

#include <windows.h>

#include <cstring>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    if (std::strcmp(argv[1], "restricted") == 0) {
        KeepDllSearchToSystemFolder();
    } else if (std::strcmp(argv[1], "unrestricted") != 0) {
        return 2;
    }
    return LoadLibraryA(argv[2]) ? 0 : 1;
}
