#pragma once

#include <cstdint>
#include <string_view>

struct SDL_Texture;

namespace qv::sdl {

// How a label is drawn. `fontName` is the game's font asset name ("NotoSansThai-Bold SDF",
// "Default"); it is only read during the call it is passed to.
struct TextStyle {
    std::string_view fontName = "Default";
    int pixelSize = 32;
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    bool rightToLeft = false;  // paragraph direction; false lets the text decide
};

// A label ready to draw. The texture belongs to the TextRenderer that made it and is valid
// until that renderer evicts it (a label not drawn for about two seconds) or is destroyed.
struct RenderedText {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    // The part of the texture the glyphs' ink covers (pixels from its top-left corner, right
    // and bottom edges exclusive): the texture's line box holds the font's whole ascent and
    // descent, which most text does not reach. All 0 when nothing was inked.
    int inkLeft = 0, inkTop = 0, inkRight = 0, inkBottom = 0;
};

}  // namespace qv::sdl
