/*
 * Builds and edits skin file bytes in memory. Numbers are little-endian, and after a header of
 * kHeaderSize bytes come chunks, each a 4-byte tag, a 4-byte body length and the body, before a
 * trailer of kTrailerSize bytes. Every edit ends in Resealed, which rewrites the declared size and
 * then the CRC-32 at the trailer's start.
 */
#include "engine_fixture.h"

namespace skin_testing {

void PutU32(std::string& bytes, std::size_t at, std::uint32_t value) {
    // Writes the low byte first: 0x12345678 becomes 78 56 34 12. at() throws rather than writing
    // past the end.
    for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<char>(value >> (8 * i));
}

std::string Resealed(std::string bytes) {
    PutU32(bytes, skin_format::kSizeOffset, static_cast<std::uint32_t>(bytes.size()));
    // The size is written before the checksum is computed, so the checksum covers the new size if
    // kSizeOffset lies before the trailer.
    const std::size_t end = bytes.size() - skin_format::kTrailerSize;
    PutU32(bytes, end, skin_format::Crc32(reinterpret_cast<const unsigned char*>(bytes.data()), end));
    return bytes;
}

std::string WithChunk(std::string bytes, const char (&tag)[5], const std::string& body) {
    std::string chunk(tag, 4);
    chunk.append(4, '\0');
    PutU32(chunk, 4, static_cast<std::uint32_t>(body.size()));
    chunk += body;
    // Inserting at the trailer's start puts the chunk after all the others; for example, the tag
    // IMAG with a 10-byte body adds 18 bytes.
    bytes.insert(bytes.size() - skin_format::kTrailerSize, chunk);
    return Resealed(bytes);
}

std::string PictureBody(std::uint16_t part, std::uint16_t width, std::uint16_t height, const std::string& pixels) {
    const std::uint16_t fields[] = {part, width, height};
    std::string body;
    for (std::uint16_t f : fields) {
        // Each field takes two bytes, low byte first, so a width of 300 is stored as 2C 01.
        body += static_cast<char>(f & 0xFF);
        body += static_cast<char>(f >> 8);
    }
    return body + pixels;
}

std::string WithPartRenumbered(std::string bytes, std::uint16_t part, std::uint16_t newPart) {
    const auto u32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes.at(at + i));
        return v;
    };
    for (std::size_t at = skin_format::kHeaderSize; at + 8 <= bytes.size() - skin_format::kTrailerSize;
         at += 8 + u32(at + 4)) {
        const bool picture = bytes.compare(at, 4, "IMAG") == 0;
        if (picture && static_cast<unsigned char>(bytes.at(at + 8)) == (part & 0xFF) &&
            static_cast<unsigned char>(bytes.at(at + 9)) == (part >> 8)) {
            bytes.at(at + 8) = static_cast<char>(newPart & 0xFF);
            bytes.at(at + 9) = static_cast<char>(newPart >> 8);
            // Only the first picture with the matching part number is renumbered. If none matches,
            // the bytes come back unchanged apart from the reseal.
            break;
        }
    }
    return Resealed(bytes);
}

}  // namespace skin_testing
