#pragma once
#include "platform/content_id.hpp"

// Every picture the scenes show. Each has one entry in the picture book (game_picture_book.cpp)
// with its painter; the names are what the scene dump and the log show.
namespace qv::pictures {
inline constexpr PictureId dot{1, "dot"};
inline constexpr PictureId square{2, "square"};
inline constexpr PictureId diamond{3, "diamond"};
inline constexpr PictureId circle{4, "circle"};
inline constexpr PictureId triangle{5, "triangle"};
inline constexpr PictureId rayBullet{6, "rayBullet"};
inline constexpr PictureId explosion{7, "explosion"};
inline constexpr PictureId hitEffect{8, "hitEffect"};
inline constexpr PictureId tutorialSquare{9, "tutorialSquare"};
inline constexpr PictureId medalBronze{10, "medalBronze"};
inline constexpr PictureId medalSilver{11, "medalSilver"};
inline constexpr PictureId medalGold{12, "medalGold"};
inline constexpr PictureId panel{13, "panel"};
inline constexpr PictureId starField{14, "starField"};
inline constexpr PictureId buttonPlay{15, "button:play"};
inline constexpr PictureId buttonSong{16, "button:song"};
inline constexpr PictureId buttonLeaderboard{17, "button:leaderboard"};
inline constexpr PictureId buttonShare{18, "button:share"};
inline constexpr PictureId buttonRate{19, "button:rate"};
inline constexpr PictureId buttonWebsite{20, "button:website"};
inline constexpr PictureId buttonBack{21, "button:back"};
inline constexpr std::size_t kCount = 22;
}  // namespace qv::pictures
