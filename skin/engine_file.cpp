#include "skin/engine_file.h"

#include <cstring>
#include <vector>

KernelHandle HoldIfImage(const std::string& path, const ResourceBlock& image) {
    if (!image.data || image.size == 0) return KernelHandle();
    // Sharing read only: until this handle is closed nobody can write, replace, rename or
    // delete the file, while the loader can still open it to map it.
    KernelHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return KernelHandle();
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart != static_cast<LONGLONG>(image.size)) {
        return KernelHandle();
    }
    std::vector<char> bytes(image.size);
    DWORD got = 0;
    if (!ReadFile(file.get(), bytes.data(), image.size, &got, nullptr) || got != image.size) return KernelHandle();
    if (std::memcmp(bytes.data(), image.data, image.size) != 0) return KernelHandle();
    return file;
}

EngineFileFault FaultOfWrite(DWORD error) {
    switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
        return EngineFileFault::kInUse;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_NETWORK_ACCESS_DENIED:
        return EngineFileFault::kNotWritable;
    default:
        return EngineFileFault::kDamaged;
    }
}

EngineFile PutEngineFile(const std::string& path, const ResourceBlock& image, BlockWriter write) {
    EngineFile engine;
    engine.path = path;
    engine.image = image;
    engine.held = HoldIfImage(path, image);
    if (engine.held.valid()) return engine;

    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    const DWORD writeError = write(path, image);
    // Exactly hidden: read-only, system and archive go.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN);

    // Checked again as it is on disk: the write may have stopped part-way, or someone may
    // have replaced the file between the write and this look.
    engine.held = HoldIfImage(path, image);
    if (!engine.held.valid()) engine.fault = FaultOfWrite(writeError);
    return engine;
}
