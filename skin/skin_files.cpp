/*
 * Reads a block embedded in the program's own resources and writes one to a file, reporting
 * failure as a Windows error code.
 */
#include "skin/skin_files.h"

#include "common/raii.h"

ResourceBlock ReadResourceBlock(int resourceId) {
    ResourceBlock block;
    HRSRC resource = FindResourceA(nullptr, MAKEINTRESOURCEA(resourceId), MAKEINTRESOURCEA(10) /* RT_RCDATA */);
    if (!resource) return block;
    HGLOBAL loaded = LoadResource(nullptr, resource);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) return block;
    block.data = data;
    // The block points into the loaded module's resource data and is neither copied nor freed.
    block.size = SizeofResource(nullptr, resource);
    return block;
}

DWORD WriteBlock(const std::string& path, const ResourceBlock& block) {
    if (!block.data || block.size == 0) return ERROR_RESOURCE_DATA_NOT_FOUND;
    KernelHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return GetLastError();
    DWORD written = 0;
    if (!WriteFile(file.get(), block.data, block.size, &written, nullptr)) return GetLastError();
    // A short write is reported as a full disk.
    return written == block.size ? ERROR_SUCCESS : ERROR_HANDLE_DISK_FULL;
}
