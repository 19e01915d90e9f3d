// The program's icon file: its directory, and the icons the system makes of its images.
#include "common/raii.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

Bytes ReadIconFile() {
    std::ifstream in(VARNHOLT_ICON_PATH, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

WORD Word(const Bytes& b, size_t at) { return static_cast<WORD>(b[at] | b[at + 1] << 8); }
DWORD Dword(const Bytes& b, size_t at) { return Word(b, at) | static_cast<DWORD>(Word(b, at + 2)) << 16; }

// One 16-byte directory entry of an .ico file.
struct Entry {
    int width, height, colors, planes, bits;
    DWORD size, offset;
};

constexpr size_t kHeaderBytes = 6, kEntryBytes = 16;

std::vector<Entry> ReadDirectory(const Bytes& file) {
    std::vector<Entry> entries;
    if (file.size() < kHeaderBytes) return entries;
    const size_t count = Word(file, 4);
    for (size_t i = 0; i < count && kHeaderBytes + (i + 1) * kEntryBytes <= file.size(); ++i) {
        const size_t at = kHeaderBytes + i * kEntryBytes;
        entries.push_back({file[at], file[at + 1], file[at + 2], Word(file, at + 4), Word(file, at + 6),
                           Dword(file, at + 8), Dword(file, at + 12)});
    }
    return entries;
}

// The images in the order the file keeps them: pixels, bits per pixel, palette colours.
struct Expected {
    int size, bits, colors;
};
const Expected kImages[] = {{48, 4, 16}, {32, 4, 16}, {24, 4, 16}, {16, 4, 16}, {48, 8, 0},
                            {32, 8, 0},  {24, 8, 0},  {16, 8, 0},  {256, 32, 0}, {48, 32, 0},
                            {32, 32, 0}, {24, 32, 0}, {16, 32, 0}};
constexpr size_t kImageCount = sizeof(kImages) / sizeof(kImages[0]);
constexpr size_t kPngImage = 8;

class IconFile : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = ReadIconFile();
        ASSERT_GT(file_.size(), kHeaderBytes) << "cannot read " << VARNHOLT_ICON_PATH;
        entries_ = ReadDirectory(file_);
        ASSERT_EQ(entries_.size(), kImageCount);
        for (const Entry& e : entries_) ASSERT_LE(size_t{e.offset} + e.size, file_.size());
    }

    // An image's bytes in a buffer of their own, which is DWORD-aligned as the system wants.
    Bytes Image(size_t i) const {
        const auto first = file_.begin() + static_cast<std::ptrdiff_t>(entries_[i].offset);
        return Bytes(first, first + static_cast<std::ptrdiff_t>(entries_[i].size));
    }

    Bytes file_;
    std::vector<Entry> entries_;
};

TEST_F(IconFile, ListsThirteenImagesBySizeAndDepth) {
    EXPECT_EQ(Word(file_, 0), 0);  // reserved
    EXPECT_EQ(Word(file_, 2), 1);  // an icon, not a cursor
    DWORD end = static_cast<DWORD>(kHeaderBytes + kImageCount * kEntryBytes);
    for (size_t i = 0; i < kImageCount; ++i) {
        const Entry& e = entries_[i];
        const Expected& x = kImages[i];
        const int stored = x.size == 256 ? 0 : x.size;  // a byte holds 256 as 0
        EXPECT_EQ(e.width, stored) << i;
        EXPECT_EQ(e.height, stored) << i;
        EXPECT_EQ(e.colors, x.colors) << i;
        EXPECT_EQ(e.planes, 1) << i;
        EXPECT_EQ(e.bits, x.bits) << i;
        EXPECT_EQ(e.offset, end) << i << ": images follow the directory and each other";
        end = e.offset + e.size;
        if (i == kPngImage) continue;
        // a bitmap: header, palette, XOR bitmap and AND mask, and nothing else
        const Bytes image = Image(i);
        ASSERT_GE(image.size(), 40u) << i;
        EXPECT_EQ(Dword(image, 0), 40u) << i;
        EXPECT_EQ(static_cast<LONG>(Dword(image, 4)), x.size) << i;
        EXPECT_EQ(static_cast<LONG>(Dword(image, 8)), 2 * x.size) << i;
        EXPECT_EQ(Word(image, 14), x.bits) << i;
        const size_t palette = x.bits <= 8 ? (size_t{1} << x.bits) * 4 : 0;
        const size_t xorRow = (x.size * x.bits + 31) / 32 * 4, andRow = (x.size + 31) / 32 * 4;
        EXPECT_EQ(image.size(), 40 + palette + (xorRow + andRow) * x.size) << i;
    }
    EXPECT_EQ(end, file_.size());
}

TEST_F(IconFile, TheLargestImageIsAPngOf256Pixels) {
    const Bytes png = Image(kPngImage);
    const BYTE signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ASSERT_GE(png.size(), sizeof(signature) + 25);
    EXPECT_EQ(std::memcmp(png.data(), signature, sizeof(signature)), 0);
    EXPECT_EQ(std::memcmp(png.data() + 12, "IHDR", 4), 0);
    const auto bigEndian = [&](size_t at) {
        return static_cast<DWORD>(png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]);
    };
    EXPECT_EQ(bigEndian(16), 256u);
    EXPECT_EQ(bigEndian(20), 256u);
}

// An icon handle, destroyed with DestroyIcon.
class IconHandle {
public:
    explicit IconHandle(HICON icon) : icon_(icon) {}
    IconHandle(const IconHandle&) = delete;
    IconHandle& operator=(const IconHandle&) = delete;
    ~IconHandle() {
        if (icon_) DestroyIcon(icon_);
    }
    HICON get() const { return icon_; }

private:
    HICON icon_;
};

SIZE BitmapSize(HBITMAP bitmap) {
    BITMAP info{};
    if (!bitmap || GetObjectA(bitmap, sizeof(info), &info) != sizeof(info)) return {0, 0};
    return {info.bmWidth, info.bmHeight};
}

TEST_F(IconFile, TheSystemMakesAnIconOfEveryImageAtItsOwnSize) {
    for (size_t i = 0; i < kImageCount; ++i) {
        Bytes image = Image(i);
        // width and height 0 without LR_DEFAULTSIZE: the image's own size
        IconHandle icon(CreateIconFromResourceEx(image.data(), static_cast<DWORD>(image.size()), TRUE,
                                                 0x00030000, 0, 0, LR_DEFAULTCOLOR));
        ASSERT_NE(icon.get(), nullptr) << i << ": error " << GetLastError();
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon.get(), &info)) << i;
        const GdiObject<HBITMAP> color(info.hbmColor), mask(info.hbmMask);
        EXPECT_TRUE(info.fIcon) << i;
        const int n = kImages[i].size;
        const SIZE colorSize = BitmapSize(color.get()), maskSize = BitmapSize(mask.get());
        EXPECT_EQ(colorSize.cx, n) << i;
        EXPECT_EQ(colorSize.cy, n) << i;
        EXPECT_EQ(maskSize.cx, n) << i;
        EXPECT_EQ(maskSize.cy, n) << i;
    }
}

TEST_F(IconFile, TheSystemPicksTheTrueColourImages) {
    ASSERT_GE(GetDeviceCaps(WindowDC(nullptr).get(), BITSPIXEL), 32) << "the choice depends on the screen's depth";
    // The directory as an RT_GROUP_ICON resource holds it: 14-byte entries that end in an id
    // (here the image's position, from 1) where the file has the image's offset.
    Bytes group(file_.begin(), file_.begin() + kHeaderBytes);
    for (size_t i = 0; i < kImageCount; ++i) {
        const auto entry = file_.begin() + static_cast<std::ptrdiff_t>(kHeaderBytes + i * kEntryBytes);
        group.insert(group.end(), entry, entry + 12);
        group.push_back(static_cast<BYTE>(i + 1));
        group.push_back(0);
    }
    const struct {
        int size;
        int id;
    } cases[] = {{32, 11}, {16, 13}};
    for (const auto& c : cases) {
        EXPECT_EQ(LookupIconIdFromDirectoryEx(group.data(), TRUE, c.size, c.size, LR_DEFAULTCOLOR), c.id) << c.size;
    }
}

}  // namespace
