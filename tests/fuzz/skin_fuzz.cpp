// libFuzzer target, built for the build machine with Clang's address and undefined-behaviour
// sanitizers (scripts/fuzz): skin file bytes go through ParseSkin, and every skin it accepts
// is drawn as the engine draws it, onto frames of a few window sizes, so that every picture
// byte the parser lets through is also read.
//
// Each input is tried twice: as it is, and with its declared size and checksum written in,
// so that mutations get past those two checks to the chunks behind them.
#include "frame_layout.h"
#include "frame_pixels.h"
#include "skin_format.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

struct Window {
    int width, height;
    frame::Box client;
};

// The main window and the contact window as Wine lays them out, a larger caption, and
// windows too small for their parts.
constexpr Window kWindows[] = {
    {258, 403, {3, 22, 255, 400}},
    {230, 81, {3, 22, 227, 78}},
    {300, 200, {4, 40, 296, 196}},
    {7, 5, {2, 4, 5, 4}},
    {1, 1, {0, 0, 1, 1}},
};

void DrawAsTheEngineDoes(const skin_format::Skin& skin) {
    const skin_format::Picture& strip = skin.picture(skin_format::kPartCaptionButtons);
    for (const Window& w : kWindows) {
        frame::FrameInput input;
        input.width = w.width;
        input.height = w.height;
        input.client = w.client;
        for (bool& has : input.hasButton) has = true;
        input.iconSize = 16;
        input.buttonWidth = strip.width / skin_format::kButtonGlyphs;
        input.buttonHeight = strip.height / skin_format::kButtonStates;
        const frame::FrameLayout layout = frame::LayOutFrame(input);
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w.width) * w.height);
        const frame::Canvas canvas{pixels.data(), w.width, w.height};
        for (int state = frame::kNormal; state <= frame::kPressed; ++state) {
            frame::FrameLook look;
            look.active = state != frame::kNormal;
            look.maximized = state == frame::kPressed;
            for (auto& button : look.buttons) button = static_cast<frame::ButtonState>(state);
            frame::ComposeFrame(canvas, layout, skin, look);
        }
        const std::uint32_t background = frame::AverageColor(canvas, layout.text);
        (void)frame::ReadableTextColor(skin.palette[skin_format::kCaptionText], background);
        (void)frame::ButtonAt(layout, w.width - 10, 10);
    }
}

void Try(const unsigned char* data, std::size_t size) {
    skin_format::Skin skin;
    if (skin_format::ParseSkin(data, size, "", skin)) DrawAsTheEngineDoes(skin);
    // A protected skin is also tried with a password of its own.
    if (size > skin_format::kFlagsOffset && (data[skin_format::kFlagsOffset] & skin_format::kFlagProtected) &&
        skin_format::ParseSkin(data, size, "secret", skin)) {
        DrawAsTheEngineDoes(skin);
    }
}

void PutU32(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Try(data, size);
    if (size < skin_format::kHeaderSize + skin_format::kTrailerSize || size > skin_format::kMaxFileSize) return 0;
    // A copy of its own size, so that the sanitizer sees every read past its end.
    std::vector<unsigned char> sealed(data, data + size);
    PutU32(sealed, skin_format::kSizeOffset, static_cast<std::uint32_t>(size));
    const std::size_t end = size - skin_format::kTrailerSize;
    PutU32(sealed, end, skin_format::Crc32(sealed.data(), end));
    Try(sealed.data(), sealed.size());
    return 0;
}
