// Constants of the skin file format and its parser, shared by the engine that reads skin
// files and the build tool that writes the program's skin. Plain C++ that needs neither
// Windows nor the standard library's runtime, so that a host build tool can use it too.

#pragma once

#include <cstddef>
#include <cstdint>

namespace skin_format {

constexpr unsigned char kMagic[4] = {'.', 'V', 'S', 'K'};
constexpr unsigned char kVersion[2] = {0x00, 0x03};
constexpr std::uint16_t kFlagProtected = 0x0001;

constexpr std::size_t kHeaderSize = 20;
constexpr std::size_t kChunkHeaderSize = 8;
constexpr std::size_t kTrailerSize = 4;
// No skin is anywhere near this; a larger file is refused unread.
constexpr std::size_t kMaxFileSize = 4 * 1024 * 1024;

constexpr std::size_t kFlagsOffset = 6;
constexpr std::size_t kSizeOffset = 8;
constexpr std::size_t kPasswordHashOffset = 12;
constexpr std::size_t kNumberOffset = 16;

constexpr char kTagName[4] = {'N', 'A', 'M', 'E'};
constexpr char kTagPalette[4] = {'P', 'A', 'L', 'T'};
constexpr char kTagImage[4] = {'I', 'M', 'A', 'G'};
constexpr char kTagNote[4] = {'N', 'O', 'T', 'E'};

// The colours of a palette, in file order.
enum PaletteRole : std::uint32_t {
    kCaption,               // active caption bar
    kCaptionInactive,       // inactive caption bar
    kCaptionText,           // active caption text
    kCaptionTextInactive,   // inactive caption text
    kBorder,                // active window border
    kBorderInactive,        // inactive window border
    kWindow,                // client background
    kWindowText,            // client text
    kFace,                  // buttons and other raised faces
    kFaceText,              // text on faces
    kHighlight,             // selection background
    kHighlightText,         // selection text
    kPaletteRoleCount
};

// Parts of the frame that an "IMAG" chunk may picture.
enum ImagePart : std::uint16_t {
    kPartCaption = 1,
    kPartCaptionInactive = 2,
    kPartFrameLeft = 3,
    kPartFrameRight = 4,
    kPartFrameBottom = 5,
    kPartCaptionButtons = 6,  // a strip: close, maximise, restore, minimise; normal, hot, pressed
};

constexpr std::uint16_t kImagePartCount = 6;  // parts 1 to kImagePartCount
constexpr int kButtonGlyphs = 4;              // close, maximise, restore, minimise
constexpr int kButtonStates = 3;              // normal, hot, pressed

// A picture inside a skin file's bytes: width * height pixels of 4 bytes (blue, green,
// red, alpha), top row first. Empty (no pixels) when the skin has no such picture.
struct Picture {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    const unsigned char* bgra = nullptr;
    bool empty() const { return bgra == nullptr; }
};

// What a skin gives to windows: colours as COLORREF values (red | green << 8 | blue << 16)
// and the pictures of the frame, indexed by ImagePart - 1. The pictures point into the
// bytes that were parsed and are valid only as long as those are.
struct Skin {
    std::uint32_t number = 0;
    std::uint32_t palette[kPaletteRoleCount] = {};
    Picture pictures[kImagePartCount] = {};
    const Picture& picture(ImagePart part) const { return pictures[part - 1]; }
};

// A skin file, all numbers little-endian unless noted:
//
//   offset  size  field
//   0       4     magic ".VSK"
//   4       2     format version, big-endian: 0x00 0x03
//   6       2     flags; bit 0: protected, the password's hash below must match
//   8       4     size of the whole file in bytes
//   12      4     password hash (FNV-1a, 32 bits, over the password's bytes); 0 if unprotected
//   16      4     the skin's number in its catalogue
//   20      ...   chunks, back to back, each: tag (4 ASCII bytes), length (4), data
//   size-4  4     CRC-32 (IEEE 802.3) of every byte before it
//
// Chunks ("PALT" required, once; others optional, unknown tags are skipped):
//   "NAME"  the skin's name, ANSI text without a terminator
//   "PALT"  palette: a count (4), then that many colours of 4 bytes (red, green, blue, 0),
//           one per PaletteRole above; at least kPaletteRoleCount of them
//   "IMAG"  a picture of one part of the frame: part (2), width (2), height (2), then
//           width * height pixels of 4 bytes (blue, green, red, alpha), top row first;
//           at most one picture per part. A picture of a part listed in ImagePart has
//           at least one pixel, and the caption-button strip divides into kButtonGlyphs
//           columns and kButtonStates rows of equal cells; pictures of other part numbers
//           are skipped
//   "NOTE"  free text for the skin's author, ANSI, no terminator
//
// ParseSkin checks all of that (magic, version, known flags only, declared size, checksum,
// chunk bounds, one well-formed palette, well-formed pictures as above) and, for a
// protected skin, the password (nullptr counts as ""). On success it fills `skin`, whose
// pictures then point into `data`, and returns true; on any fault it returns false and
// leaves `skin` as it was.
bool ParseSkin(const unsigned char* data, std::size_t size, const char* password, Skin& skin);

std::uint32_t Crc32(const unsigned char* data, std::size_t size);
std::uint32_t PasswordHash(const char* password);

}  // namespace skin_format
