// The engine file beside the program: which files count as the image, what is written over
// what, in which attributes it is left, and that the file is held against change.
#include "skin/engine_file.h"
#include "skin_test_files.h"

#include <gtest/gtest.h>

using namespace skin_testing;

namespace {

// The bytes every test here treats as the engine image; the near misses in the HoldIfImage cases
// are all derived from it.
const std::string kImage = "MZ an engine image of the test's own, with\0 a zero byte";

// Points into kImage's own buffer, which lives for the whole run because kImage is a
// namespace-scope constant.
ResourceBlock ImageBlock() { return {kImage.data(), static_cast<DWORD>(kImage.size())}; }

// Writes the block as WriteBlock does, but first refuses what Windows refuses: CREATE_ALWAYS
// with normal attributes over an existing hidden or system file, and writing a read-only one.
// Wine re-creates a hidden file, and here, run as root, writes a read-only one too.
DWORD WriteRefusingLikeWindows(const std::string& path, const ResourceBlock& block) {
    // A missing file gives INVALID_FILE_ATTRIBUTES, so the write goes ahead as WriteBlock would do
    // it.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    const DWORD refused = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY;
    // Any one of the three bits is enough to refuse. For example, a file marked only hidden gives
    // attributes & refused == FILE_ATTRIBUTE_HIDDEN, which is nonzero, so the result is
    // ERROR_ACCESS_DENIED.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & refused)) return ERROR_ACCESS_DENIED;
    return WriteBlock(path, block);
}

class EngineFileTest : public ::testing::Test {
protected:
    // Removes whatever a failed earlier run left, so each test starts with no file at path_.
    void SetUp() override {
        path_ = TempPath() + "engine_file_test.dll";
        Remove();
    }
    void TearDown() override { Remove(); }
    void Remove() {
        // The attributes are reset first because DeleteFileA fails on a read-only file.
        SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path_.c_str());
    }
    // A failed assertion here returns only from Put; the calling test goes on.
    void Put(const std::string& bytes, DWORD attributes) {
        ASSERT_TRUE(WriteWholeFile(path_, bytes));
        ASSERT_TRUE(SetFileAttributesA(path_.c_str(), attributes));
    }
    // Whether others can write or delete the file at the moment.
    bool OthersCanChange() {
        // The file counts as changeable if either open succeeds: one for writing that shares
        // reading and writing, or one for deletion that shares everything.
        KernelHandle writer(CreateFileA(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
        KernelHandle deleter(CreateFileA(path_.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, 0, nullptr));
        return writer.valid() || deleter.valid();
    }
    std::string path_;
};

TEST_F(EngineFileTest, OnlyTheImageByteForByteIsHeld) {
    std::string changed = kImage;
    // Flips the lowest bit of the middle byte, so the length still matches and only a comparison
    // of the bytes can reject it.
    changed[changed.size() / 2] ^= 1;
    const struct {
        const char* what;
        std::string bytes;
        bool held;
    } cases[] = {
        {"the image", kImage, true},
        {"cut short", kImage.substr(0, kImage.size() - 1), false},
        {"one bit changed", changed, false},
        {"longer", kImage + "x", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        Put(c.bytes, FILE_ATTRIBUTE_HIDDEN);
        EXPECT_EQ(HoldIfImage(path_, ImageBlock()).valid(), c.held) << c.what;
        Remove();
    }
    // The last iteration's Remove left no file behind.
    EXPECT_FALSE(HoldIfImage(path_, ImageBlock()).valid()) << "a missing file";
    Put(kImage, FILE_ATTRIBUTE_NORMAL);
    // The file on disk is exactly the image, yet an empty block must not be treated as a match.
    EXPECT_FALSE(HoldIfImage(path_, ResourceBlock{}).valid()) << "an empty image matches nothing";
}

TEST_F(EngineFileTest, AMissingFileIsWrittenHiddenAndHeld) {
    EngineFile engine = PutEngineFile(path_, ImageBlock(), WriteRefusingLikeWindows);
    EXPECT_TRUE(engine.held.valid());
    EXPECT_EQ(engine.fault, EngineFileFault::kNone);
    EXPECT_EQ(WholeFile(path_), kImage);
    // The archive bit is masked off because the file system may set it on any write.
    EXPECT_EQ(AttributesOf(path_) & ~FILE_ATTRIBUTE_ARCHIVE, static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
    EXPECT_FALSE(OthersCanChange()) << "the held file can be written or deleted";
    engine.held.reset();
    // Releasing the hold is what lets others write or delete the file again.
    EXPECT_TRUE(OthersCanChange());
}

TEST_F(EngineFileTest, TheImageAlreadyOnDiskIsNeitherWrittenNorGivenOtherAttributes) {
    const DWORD attributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY;
    Put(kImage, FILE_ATTRIBUTE_NORMAL);
    {
        // An old write time, which a rewrite would move.
        KernelHandle file(CreateFileA(path_.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(file.valid());
        const FILETIME old{0x12345678u, 0x01c00000u};
        ASSERT_TRUE(SetFileTime(file.get(), nullptr, nullptr, &old));
    }
    // The attributes are set only after the handle used for the time has been closed.
    ASSERT_TRUE(SetFileAttributesA(path_.c_str(), attributes));
    WIN32_FILE_ATTRIBUTE_DATA before{};
    ASSERT_TRUE(GetFileAttributesExA(path_.c_str(), GetFileExInfoStandard, &before));

    // This call uses the default writer. Unchanged attributes and an unchanged write time
    // afterwards show that nothing was written.
    EngineFile engine = PutEngineFile(path_, ImageBlock());
    EXPECT_TRUE(engine.held.valid());
    EXPECT_EQ(engine.fault, EngineFileFault::kNone);
    WIN32_FILE_ATTRIBUTE_DATA after{};
    ASSERT_TRUE(GetFileAttributesExA(path_.c_str(), GetFileExInfoStandard, &after));
    EXPECT_EQ(after.dwFileAttributes, before.dwFileAttributes);
    EXPECT_EQ(after.ftLastWriteTime.dwLowDateTime, before.ftLastWriteTime.dwLowDateTime);
    EXPECT_EQ(after.ftLastWriteTime.dwHighDateTime, before.ftLastWriteTime.dwHighDateTime);
}

// The attributes are cleared before the write, so that Windows lets it through.
TEST_F(EngineFileTest, AnyOtherFileHasItsAttributesClearedIsWrittenAfreshAndMadeExactlyHidden) {
    // Every set includes hidden, which WriteRefusingLikeWindows refuses. A pass therefore shows
    // that PutEngineFile cleared the attributes before writing.
    for (DWORD attributes : {DWORD{FILE_ATTRIBUTE_HIDDEN}, DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
                             DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY}}) {
        // The old contents are longer than the image, so a write that did not truncate would leave
        // trailing bytes and fail the WholeFile check.
        Put("an older engine, longer than the image is, and other", attributes);
        EngineFile engine = PutEngineFile(path_, ImageBlock(), WriteRefusingLikeWindows);
        EXPECT_TRUE(engine.held.valid()) << attributes;
        EXPECT_EQ(engine.fault, EngineFileFault::kNone) << attributes;
        EXPECT_EQ(WholeFile(path_), kImage) << attributes;
        EXPECT_EQ(AttributesOf(path_) & ~FILE_ATTRIBUTE_ARCHIVE, static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN))
            << attributes;
        // The hold is released before Remove, since a held file cannot be deleted.
        engine.held.reset();
        Remove();
    }
}

TEST_F(EngineFileTest, AFileHeldByAnotherProgramIsNotHeldAndNamedInUse) {
    Put("someone else's engine", FILE_ATTRIBUTE_HIDDEN);
    // This handle shares only reading, so the engine cannot open the file to write. The file must
    // stay as it was and be reported as in use.
    KernelHandle other(CreateFileA(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(other.valid());
    EngineFile engine = PutEngineFile(path_, ImageBlock());
    EXPECT_FALSE(engine.held.valid());
    EXPECT_EQ(engine.fault, EngineFileFault::kInUse);
    EXPECT_EQ(WholeFile(path_), "someone else's engine");
}

TEST(EngineFileFaults, AFailedWriteIsNamedByItsCause) {
    const struct {
        DWORD error;
        EngineFileFault fault;
    } cases[] = {
        {ERROR_SHARING_VIOLATION, EngineFileFault::kInUse},    {ERROR_LOCK_VIOLATION, EngineFileFault::kInUse},
        {ERROR_USER_MAPPED_FILE, EngineFileFault::kInUse},     {ERROR_ACCESS_DENIED, EngineFileFault::kNotWritable},
        {ERROR_WRITE_PROTECT, EngineFileFault::kNotWritable},  {ERROR_HANDLE_DISK_FULL, EngineFileFault::kDamaged},
        {ERROR_DISK_FULL, EngineFileFault::kDamaged},          {ERROR_SUCCESS, EngineFileFault::kDamaged},
    };
    // Sharing, lock and mapped-file errors count as in use; access and write-protect errors as not
    // writable; anything else, ERROR_SUCCESS included, as damaged.
    for (const auto& c : cases) EXPECT_EQ(FaultOfWrite(c.error), c.fault) << c.error;
}

}  // namespace
