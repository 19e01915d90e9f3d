// The skin engine's entries, reached without a load-time dependency on Veneer.dll: the
// library is loaded at the first call of an entry, and each entry's address is looked up
// on its own first call and reused after that. Only the program's own engine image is ever
// loaded: the file beside the program while PutEngineFile holds it as the image, else a
// copy in the system folder that is the image too (never one from the current folder or
// PATH). Where no engine can be had, or it lacks the entry, the program stops: one error
// message that names the file, says why and what the user can do, then exit code -1.
#pragma once

#include "skin/engine_file.h"

int CallAttachEx(EngineFile& engine, const char* skinPath, const char* password);
int CallSetAero(EngineFile& engine, int on);
