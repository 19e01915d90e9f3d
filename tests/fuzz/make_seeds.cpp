// Writes the fuzzer's seed corpus (tests/fuzz/corpus) from the program's real skin: the skin
// itself, and cut-down variants that keep some of its chunks, so that mutations start from
// small, valid files of every shape. Run by hand when the skin format changes:
//   g++ -std=c++17 -Iskin/engine tests/fuzz/make_seeds.cpp skin/engine/skin_format.cpp -o /tmp/make_seeds
//   /tmp/make_seeds build/wine64/skin/skin20.vsk tests/fuzz/corpus
#include "skin_format.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

struct Chunk {
    std::string tag;
    Bytes body;
};

std::uint32_t ReadU32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void PutU16(Bytes& out, unsigned v) {
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

void PutU32(Bytes& out, std::uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

std::uint16_t PartOf(const Chunk& c) { return c.tag == "IMAG" ? static_cast<std::uint16_t>(c.body[0] | (c.body[1] << 8)) : 0; }

// A file from the real skin's header (flags changed as asked) and the chunks given.
Bytes Seal(const Bytes& header, const std::vector<Chunk>& chunks, std::uint16_t flags, const char* password) {
    Bytes out(header.begin(), header.begin() + skin_format::kHeaderSize);
    out[skin_format::kFlagsOffset] = static_cast<unsigned char>(flags);
    out[skin_format::kFlagsOffset + 1] = static_cast<unsigned char>(flags >> 8);
    const std::uint32_t hash = flags ? skin_format::PasswordHash(password) : 0;
    for (int i = 0; i < 4; ++i) out[skin_format::kPasswordHashOffset + i] = static_cast<unsigned char>(hash >> (8 * i));
    for (const Chunk& c : chunks) {
        out.insert(out.end(), c.tag.begin(), c.tag.end());
        PutU32(out, static_cast<std::uint32_t>(c.body.size()));
        out.insert(out.end(), c.body.begin(), c.body.end());
    }
    const std::uint32_t size = static_cast<std::uint32_t>(out.size() + skin_format::kTrailerSize);
    for (int i = 0; i < 4; ++i) out[skin_format::kSizeOffset + i] = static_cast<unsigned char>(size >> (8 * i));
    PutU32(out, skin_format::Crc32(out.data(), out.size()));
    return out;
}

// A picture chunk of the given part and size, its pixels taken from a source picture's first ones.
Chunk SmallPicture(const Chunk& source, std::uint16_t part, unsigned width, unsigned height) {
    Chunk c{"IMAG", {}};
    PutU16(c.body, part);
    PutU16(c.body, width);
    PutU16(c.body, height);
    for (unsigned i = 0; i < width * height * 4; ++i) c.body.push_back(source.body[6 + i % (source.body.size() - 6)]);
    return c;
}

bool Write(const std::string& path, const Bytes& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_seeds SKIN_FILE OUTPUT_FOLDER\n");
        return 2;
    }
    Bytes skin;
    if (std::FILE* f = std::fopen(argv[1], "rb")) {
        unsigned char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) skin.insert(skin.end(), buffer, buffer + n);
        std::fclose(f);
    }
    skin_format::Skin parsed;
    if (!skin_format::ParseSkin(skin.data(), skin.size(), "", parsed)) {
        std::fprintf(stderr, "make_seeds: %s is not a valid skin\n", argv[1]);
        return 1;
    }
    std::vector<Chunk> chunks;
    for (std::size_t at = skin_format::kHeaderSize; at < skin.size() - skin_format::kTrailerSize;) {
        const std::uint32_t length = ReadU32(&skin[at + 4]);
        chunks.push_back({std::string(skin.begin() + at, skin.begin() + at + 4),
                          Bytes(skin.begin() + at + 8, skin.begin() + at + 8 + length)});
        at += 8 + length;
    }
    const auto keep = [&](auto wanted) {
        std::vector<Chunk> kept;
        for (const Chunk& c : chunks) {
            if (wanted(c)) kept.push_back(c);
        }
        return kept;
    };
    const Chunk* strip = nullptr;
    for (const Chunk& c : chunks) {
        if (PartOf(c) == skin_format::kPartCaptionButtons) strip = &c;
    }
    std::vector<Chunk> small = keep([](const Chunk& c) { return c.tag == "PALT"; });
    for (std::uint16_t part = skin_format::kPartCaption; part < skin_format::kPartCaptionButtons; ++part) {
        small.push_back(SmallPicture(*strip, part, part <= skin_format::kPartCaptionInactive ? 1 : 2, 3));
    }
    small.push_back(SmallPicture(*strip, skin_format::kPartCaptionButtons, 8, 6));

    const std::string out = argv[2];
    const struct {
        const char* name;
        Bytes bytes;
    } seeds[] = {
        {"skin20.vsk", skin},
        {"palette-only.vsk", Seal(skin, keep([](const Chunk& c) { return c.tag == "PALT"; }), 0, "")},
        {"palette-and-buttons.vsk",
         Seal(skin, keep([](const Chunk& c) { return c.tag == "PALT" || PartOf(c) == skin_format::kPartCaptionButtons; }), 0, "")},
        {"no-buttons.vsk", Seal(skin, keep([](const Chunk& c) { return PartOf(c) != skin_format::kPartCaptionButtons; }), 0, "")},
        {"small-pictures.vsk", Seal(skin, small, 0, "")},
        {"small-pictures-protected.vsk", Seal(skin, small, skin_format::kFlagProtected, "")},
    };
    for (const auto& seed : seeds) {
        if (!Write(out + "/" + seed.name, seed.bytes)) {
            std::perror(seed.name);
            return 1;
        }
    }
    return 0;
}
