#pragma once
#include "platform/content_id.hpp"

// Every clip the scenes play. Each has one entry in the sound bank (game_sound_bank.cpp), which
// says how the synthesizer makes it. The names are what the trace shows.
namespace qv::clips {
inline constexpr ClipId buttonClick{1, "buttonClick"};
inline constexpr ClipId rayShot{2, "rayShot"};
inline constexpr ClipId explosion{3, "explosion"};
inline constexpr ClipId medalBronze{4, "medalBronze"};
inline constexpr ClipId medalSilver{5, "medalSilver"};
inline constexpr ClipId medalGold{6, "medalGold"};
inline constexpr ClipId gameOver{7, "gameOver"};
inline constexpr ClipId bootVoice{8, "bootVoice"};
// The songs, in the song-list order.
inline constexpr ClipId songs[4] = {{9, "Jungle Storm"},
                                    {10, "Modular Shift"},
                                    {11, "Artifacts From The Future"},
                                    {12, "Spontaneous Crash"}};
inline constexpr std::size_t kCount = 13;
}  // namespace qv::clips
