// The skin engine loaded into the test process for each test, and edits of skin files for
// tests of the engine's parser and drawing.
#pragma once

#include "skin_format.h"
#include "skin_test_files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>

namespace skin_testing {

using AttachExEntry = int(WINAPI*)(const char*, const char*);
using SetAeroEntry = int(WINAPI*)(int);

constexpr char kLookProperty[] = "Veneer.Look";

template <typename Entry>
Entry EntryOf(HMODULE module, const char* name) {
    return reinterpret_cast<Entry>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// Loads the engine for each test and unloads it afterwards, so that every test starts
// from an engine without a skin, and every unload is exercised.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseTestLog("");
        engine_ = LoadLibraryA(WindowsPathOf(SKIN_ENGINE_DLL).c_str());
        ASSERT_NE(engine_, nullptr) << GetLastError();
        attachEx_ = EntryOf<AttachExEntry>(engine_, "Veneer_AttachEx");
        setAero_ = EntryOf<SetAeroEntry>(engine_, "Veneer_SetAero");
        ASSERT_NE(attachEx_, nullptr);
        ASSERT_NE(setAero_, nullptr);
        ASSERT_TRUE(ReadWholeFile(WindowsPathOf(SKIN_DATA_FILE), validSkin_));
        skinPath_ = TempPath() + "skin_engine_test.vsk";
    }
    void TearDown() override {
        UseTestLog("");
        if (engine_) FreeLibrary(engine_);
        EXPECT_EQ(GetModuleHandleA("Veneer.dll"), nullptr);
        DeleteFileA(skinPath_.c_str());
    }

    int AttachBytes(const std::string& bytes, const char* password) {
        EXPECT_TRUE(WriteWholeFile(skinPath_, bytes));
        return attachEx_(skinPath_.c_str(), password);
    }

    HMODULE engine_ = nullptr;
    AttachExEntry attachEx_ = nullptr;
    SetAeroEntry setAero_ = nullptr;
    std::string validSkin_;
    std::string skinPath_;
};

// ---- Skin file edits ------------------------------------------------------------------

void PutU32(std::string& bytes, std::size_t at, std::uint32_t value);

// Rewrites the declared size and the checksum, so that only the change made counts.
std::string Resealed(std::string bytes);

// Adds a chunk after the others (resealed).
std::string WithChunk(std::string bytes, const char (&tag)[5], const std::string& body);

// The body of a picture chunk: part, width, height, then the pixel bytes given.
std::string PictureBody(std::uint16_t part, std::uint16_t width, std::uint16_t height, const std::string& pixels);

// Gives the picture of one part another part number (resealed); a number the engine does
// not draw takes the picture out of the skin.
std::string WithPartRenumbered(std::string bytes, std::uint16_t part, std::uint16_t newPart);

}  // namespace skin_testing
