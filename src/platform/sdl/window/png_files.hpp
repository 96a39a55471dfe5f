#pragma once
#include <filesystem>
#include <string>

struct SDL_Surface;

namespace qv::sdl {

// PNG files through libpng, which the fonts' FreeType brings in anyway: the window icon, the
// share sheet's thumbnail, screenshots and the shared picture. (SDL2_image would load TIFF,
// WebP, JPEG and their helpers at every start for these.)

// The picture as a 32-bit surface with alpha (SDL_PIXELFORMAT_RGBA32); null, with `error`
// saying why, when it cannot be read.
SDL_Surface* loadPng(const std::filesystem::path& file, std::string& error);
// Writes the surface (any format; with its alpha channel when it has one). False, with
// `error` saying why, when it cannot.
bool savePng(SDL_Surface& surface, const std::filesystem::path& file, std::string& error);

}  // namespace qv::sdl
