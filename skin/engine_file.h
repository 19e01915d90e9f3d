// The engine's file beside the program, made to hold the program's own engine image and
// held open until the engine is loaded. Nothing else is ever loaded: the folder may be one
// that other programs and web pages drop files into (a Downloads folder), so whatever lies
// there under the engine's name, damaged, older or anyone's, is input to be checked.
#pragma once

#include "common/raii.h"
#include "skin/skin_files.h"

#include <string>

// Why the file beside the program does not hold the image after it was written afresh.
enum class EngineFileFault {
    kNone,         // it holds the image
    kInUse,        // another program, or an older copy of this one, holds the file open
    kNotWritable,  // the folder (or the file) refuses to be written
    kDamaged,      // written, but what is on disk is not the image (a short write, a full disk)
};

// The program's engine file and, while it is the image, a handle to it that lets others
// read it but neither write nor delete it, so that the file checked is the file loaded.
struct EngineFile {
    std::string path;
    ResourceBlock image;
    KernelHandle held;
    EngineFileFault fault = EngineFileFault::kNone;
};

// The file at `path` opened for reading, denying others write and delete, if its bytes are
// exactly `image`; an invalid handle when it is missing, cannot be opened or differs. An
// empty image matches nothing.
KernelHandle HoldIfImage(const std::string& path, const ResourceBlock& image);

// The first two steps of installing the skin. A file that already holds the image is left
// exactly as it is: not written, its attributes and times unchanged. Any other (missing,
// damaged, older, foreign) has its attributes cleared, is written afresh and is then made
// exactly hidden; the attributes go first because Windows refuses to re-create a hidden
// or system file with normal attributes, and every system refuses a read-only one. The
// result holds the file when it is the image, else names the fault. `write` writes a block
// to a file as WriteBlock does (the tests give one that refuses like Windows).
using BlockWriter = DWORD (*)(const std::string& path, const ResourceBlock& block);
EngineFile PutEngineFile(const std::string& path, const ResourceBlock& image, BlockWriter write = WriteBlock);

// The fault for a write that failed with `error` (ERROR_SUCCESS for one that did not).
EngineFileFault FaultOfWrite(DWORD error);
