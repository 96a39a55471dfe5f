#pragma once
#include <string_view>

#include "platform/sdl/window/picture_style.hpp"

namespace qv::sdl {

// The pictures of the menus and the end of a game: medals, the how-to-play card and round
// buttons with icons.
enum class MedalTier { Bronze, Silver, Gold };

void paintMedal(const PictureStyle& s, MedalTier tier);
void paintPanel(const PictureStyle& s);
// `icon` is what follows "button:"; an icon this game does not have leaves a plain button.
// Returns false in that case so the caller can report it.
bool paintButton(const PictureStyle& s, std::string_view icon);
// A rounded card of the sprite's colour, for pictures that have no drawing of their own.
void paintPlaceholder(const PictureStyle& s);

}  // namespace qv::sdl
