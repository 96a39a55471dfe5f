#pragma once
#include "platform/draw/picture_style.hpp"

namespace qv::art {

// The pictures of the menus and the end of a game: medals, the how-to-play card and round
// buttons with icons.
enum class MedalTier { Bronze, Silver, Gold };

void paintMedal(const PictureStyle& s, MedalTier tier);
void paintPanel(const PictureStyle& s);
enum class Icon { Play, Song, Leaderboard, Share, Rate, Website, Back };

// A round button with its icon.
void paintButton(const PictureStyle& s, Icon icon);

}  // namespace qv::art
