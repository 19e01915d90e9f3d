#include "skin/install_skin.h"

#include "skin/engine_entries.h"
#include "skin/skin_catalogue.h"
#include "skin/skin_files.h"
#include "skin/skin_paths.h"
#include "skin/skin_resources.h"

#include <windows.h>

// Every step runs whether or not the ones before it succeeded; only the engine's entries
// can stop the program (see engine_entries.h).
void InstallSkin() {
    const std::string libraryPath = LibraryPathIn(ReadProgramDirectory());
    const std::string skinPath = SkinFilePathIn(ReadTempPath());

    WriteBlock(libraryPath, ReadResourceBlock(IDR_VENEER_ENGINE));
    // Exactly hidden: read-only, system and archive go.
    SetFileAttributesA(libraryPath.c_str(), FILE_ATTRIBUTE_HIDDEN);
    WriteBlock(skinPath, ReadResourceBlock(SkinResourceOf(kInstalledSkinNumber)));

    CallAttachEx(libraryPath, skinPath.c_str(), "");
    CallSetAero(libraryPath, 1);
}
