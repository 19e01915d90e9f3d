#include "skin/install_skin.h"

#include "skin/engine_entries.h"
#include "skin/engine_file.h"
#include "skin/skin_catalogue.h"
#include "skin/skin_files.h"
#include "skin/skin_paths.h"
#include "skin/skin_resources.h"

#include <windows.h>

// Every step runs whether or not the ones before it succeeded; only the engine's entries
// can stop the program (see engine_entries.h). The engine file stays held from its check
// until the engine is loaded at the first entry's call.
void InstallSkin() {
    const std::string libraryPath = LibraryPathIn(ReadProgramDirectory());
    const std::string skinPath = SkinFilePathIn(ReadTempPath());

    EngineFile engine = PutEngineFile(libraryPath, ReadResourceBlock(IDR_VENEER_ENGINE));
    WriteBlock(skinPath, ReadResourceBlock(SkinResourceOf(kInstalledSkinNumber)));

    CallAttachEx(engine, skinPath.c_str(), "");
    CallSetAero(engine, 1);
}
