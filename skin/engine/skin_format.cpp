/*
 * Checks and reads a skin file in one pass: ParseSkin validates the header fields, declared size,
 * checksum and password, then walks the chunks, filling a local Skin from the palette chunk and
 * from each picture chunk through IsWellFormedImage and TakePicture. The result is copied out only
 * after every check has passed. Pictures keep pointers into the caller's bytes rather than copies
 * of them. The CRC table is built by the compiler, so nothing runs at start-up.
 */
#include "skin_format.h"

namespace skin_format {

namespace {

// Little-endian reads with no bounds check, so callers must first make sure the bytes lie inside
// the buffer.
std::uint16_t ReadU16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t ReadU32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool SameBytes(const unsigned char* a, const void* b, std::size_t n) {
    const unsigned char* bb = static_cast<const unsigned char*>(b);
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != bb[i]) return false;
    }
    return true;
}

constexpr std::uint32_t kImageHeaderSize = 6;  // part, width, height

bool IsWellFormedImage(const unsigned char* data, std::uint32_t length) {
    if (length < kImageHeaderSize) return false;
    // In 64 bits: up to 65535 x 65535 pixels of 4 bytes do not fit in 32, and a wrapped
    // product would let a few bytes pass for a picture of billions.
    const std::uint64_t bytes = 4ull * ReadU16(data + 2) * ReadU16(data + 4);
    // The subtraction cannot wrap because length is at least the header size; a 2 x 3 picture, for
    // example, needs a length of exactly 6 + 24 = 30.
    return length - kImageHeaderSize == bytes;
}

// Takes the picture of an "IMAG" chunk already found well formed; false when the part
// already has one or the picture does not fit its part.
bool TakePicture(const unsigned char* body, Skin& skin) {
    const std::uint16_t part = ReadU16(body);
    // Unknown part numbers count as success without storing anything, so such a chunk is simply
    // skipped.
    if (part < 1 || part > kImagePartCount) return true;  // a part this engine does not draw
    Picture& picture = skin.pictures[part - 1];
    if (!picture.empty()) return false;
    picture.width = ReadU16(body + 2);
    picture.height = ReadU16(body + 4);
    picture.bgra = body + kImageHeaderSize;
    // The fields are already written when this fails, but ParseSkin then drops the whole local
    // Skin.
    if (picture.width == 0 || picture.height == 0) return false;
    if (part == kPartCaptionButtons &&
        (picture.width % kButtonGlyphs != 0 || picture.height % kButtonStates != 0)) {
        return false;
    }
    return true;
}

// The CRC-32 of every byte value, made by the compiler.
struct CrcTable {
    std::uint32_t entries[256];
};

constexpr CrcTable MakeCrcTable() {
    CrcTable table{};
    for (std::uint32_t value = 0; value < 256; ++value) {
        std::uint32_t crc = value;
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is XORed in only then, without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        table.entries[value] = crc;
    }
    return table;
}

constexpr CrcTable kCrcTable = MakeCrcTable();

}  // namespace

std::uint32_t Crc32(const unsigned char* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) crc = (crc >> 8) ^ kCrcTable.entries[(crc ^ data[i]) & 0xFF];
    return ~crc;
}

std::uint32_t PasswordHash(const char* password) {
    std::uint32_t hash = 2166136261u;
    for (const char* p = password; *p; ++p) {
        hash ^= static_cast<unsigned char>(*p);
        hash *= 16777619u;
    }
    return hash;
}

bool ParseSkin(const unsigned char* data, std::size_t size, const char* password, Skin& skin) {
    // The minimum size guarantees that every header field and the trailer read below lie inside
    // the buffer.
    if (!data || size < kHeaderSize + kTrailerSize || size > kMaxFileSize) return false;
    if (!SameBytes(data, kMagic, sizeof kMagic) || !SameBytes(data + 4, kVersion, sizeof kVersion)) return false;
    const std::uint16_t flags = ReadU16(data + kFlagsOffset);
    if ((flags & ~kFlagProtected) != 0) return false;
    if (ReadU32(data + kSizeOffset) != size) return false;
    const std::size_t end = size - kTrailerSize;
    if (Crc32(data, end) != ReadU32(data + end)) return false;
    if ((flags & kFlagProtected) &&
        PasswordHash(password ? password : "") != ReadU32(data + kPasswordHashOffset)) {
        return false;
    }

    // Filled locally so that `skin` stays untouched on every failure path.
    Skin parsed;
    parsed.number = ReadU32(data + kNumberOffset);
    bool havePalette = false;
    std::size_t at = kHeaderSize;
    while (at < end) {
        // Makes sure the tag and the length field are readable before they are read.
        if (end - at < kChunkHeaderSize) return false;
        const unsigned char* tag = data + at;
        const std::uint32_t length = ReadU32(data + at + 4);
        const unsigned char* body = data + at + kChunkHeaderSize;
        // Written as a subtraction from the remaining space, so a huge length cannot overflow at +
        // length.
        if (length > end - at - kChunkHeaderSize) return false;
        if (SameBytes(tag, kTagPalette, 4)) {
            if (havePalette || length < 4) return false;
            const std::uint32_t count = ReadU32(body);
            // Colours beyond the known roles are allowed and ignored; a count of 13 needs a length
            // of 4 + 52 = 56.
            if (count < kPaletteRoleCount || (length - 4) / 4 != count || (length - 4) % 4 != 0) return false;
            for (std::uint32_t role = 0; role < kPaletteRoleCount; ++role) {
                parsed.palette[role] = ReadU32(body + 4 + 4 * role) & 0x00FFFFFFu;
            }
            havePalette = true;
        } else if (SameBytes(tag, kTagImage, 4)) {
            if (!IsWellFormedImage(body, length) || !TakePicture(body, parsed)) return false;
        }
        // Cannot pass end, since the length was bounded above; chunks with any other tag, NAME and
        // NOTE among them, are stepped over here.
        at += kChunkHeaderSize + length;
    }
    if (!havePalette) return false;
    skin = parsed;
    return true;
}

}  // namespace skin_format
