// The byte blocks among the resources, and writing a block to a file.
#include "skin/skin_files.h"
#include "skin/skin_resources.h"
#include "skin_test_files.h"

#include "common/raii.h"

#include <gtest/gtest.h>

using namespace skin_testing;

namespace {

// Each test gets a file path in the temporary directory, deleted before and after it, so no test
// sees another's file.
class WriteBlockTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = TempPath() + "skin_write_block.bin";
        DeleteFileA(path_.c_str());
    }
    void TearDown() override { DeleteFileA(path_.c_str()); }
    std::string path_;
};

// The block points at the string's own bytes, so it is usable only while that string lives.
ResourceBlock BlockOf(const std::string& bytes) { return {bytes.data(), static_cast<DWORD>(bytes.size())}; }

TEST_F(WriteBlockTest, CreatesTheFileOrReplacesAllOfIt) {
    WriteBlock(path_, BlockOf("a longer first content"));
    EXPECT_EQ(WholeFile(path_), "a longer first content");
    // The shorter second write shows the old bytes are cut off, not just overwritten at the front.
    WriteBlock(path_, BlockOf("short"));
    EXPECT_EQ(WholeFile(path_), "short");
}

TEST_F(WriteBlockTest, LeavesAFileThatCannotBeOpenedAlone) {
    ASSERT_TRUE(WriteWholeFile(path_, "kept"));
    {
        // Share mode 0 holds the file exclusively, so WriteBlock cannot open it and the old
        // contents must survive.
        KernelHandle holder(CreateFileA(path_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(holder.valid());
        WriteBlock(path_, BlockOf("replaced"));
    }
    EXPECT_EQ(WholeFile(path_), "kept");
}

TEST_F(WriteBlockTest, WritesNothingForAnEmptyBlock) {
    WriteBlock(path_, ResourceBlock{});
    // A default block creates no file at all, so the path has no attributes.
    EXPECT_EQ(AttributesOf(path_), INVALID_FILE_ATTRIBUTES);
}

TEST(ReadResourceBlock, GivesTheBuildsBlocksAndNothingForAnUnknownId) {
    const ResourceBlock engine = ReadResourceBlock(IDR_VENEER_ENGINE);
    ASSERT_NE(engine.data, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(engine.data), engine.size), WholeFile(WindowsPathOf(SKIN_ENGINE_IMAGE)));
    EXPECT_EQ(engine.size, 88576u);

    const ResourceBlock skin = ReadResourceBlock(IDR_SKIN_20);
    ASSERT_NE(skin.data, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(skin.data), skin.size), WholeFile(WindowsPathOf(SKIN_DATA_FILE)));
    EXPECT_EQ(skin.size, 24409u);

    // An id the build has no resource for gives a null, zero-sized block.
    const ResourceBlock none = ReadResourceBlock(4242);
    EXPECT_EQ(none.data, nullptr);
    EXPECT_EQ(none.size, 0u);
}

}  // namespace
