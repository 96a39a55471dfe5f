/*
 * Both directions pass whole pictures between libpng's simplified interface and SDL surfaces of
 * 8-bit channels, and `error` is written only on failure.
 */
#include "platform/sdl/window/png_files.hpp"

#include <SDL.h>
#include <png.h>

namespace qv::sdl {

// The caller owns the returned surface and must free it with SDL_FreeSurface.
SDL_Surface* loadPng(const std::filesystem::path& file, std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) {
        error = "cannot read " + file.string() + ": " + image.message;
        return nullptr;
    }
    // libpng converts every PNG, grey or palette ones too, to these four bytes, the same order in
    // memory as RGBA32.
    image.format = PNG_FORMAT_RGBA;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, int(image.width), int(image.height),
                                                          32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        // The begun read still holds libpng's state here; png_image_finish_read frees it itself,
        // even when it fails.
        png_image_free(&image);
        error = std::string("no memory for ") + file.string() + ": " + SDL_GetError();
        return nullptr;
    }
    if (!png_image_finish_read(&image, nullptr, surface->pixels, surface->pitch, nullptr)) {
        error = "cannot read " + file.string() + ": " + image.message;
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return surface;
}

bool savePng(SDL_Surface& surface, const std::filesystem::path& file, std::string& error) {
    bool alpha = surface.format->Amask != 0;
    // Always a new surface, even when the format already matches, so it is freed below whether or
    // not the write succeeds.
    SDL_Surface* bytes = SDL_ConvertSurfaceFormat(
        &surface, alpha ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24, 0);
    if (!bytes) {
        error =
            std::string("cannot convert the picture for ") + file.string() + ": " + SDL_GetError();
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(bytes->w);
    image.height = png_uint_32(bytes->h);
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // The pitch matters because SDL pads rows to 4 bytes: 5 RGB pixels take 15 bytes in a row of
    // 16.
    bool written =
        png_image_write_to_file(&image, file.c_str(), 0, bytes->pixels, bytes->pitch, nullptr) != 0;
    if (!written) error = "cannot write " + file.string() + ": " + image.message;
    SDL_FreeSurface(bytes);
    return written;
}

}  // namespace qv::sdl
