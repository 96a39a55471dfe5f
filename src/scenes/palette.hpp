#pragma once
#include "platform/math.hpp"

// The game's colours. The four shapes use the Okabe-Ito palette, whose colours stay apart for
// players with any common colour-vision deficiency; each shape also has its own silhouette.
namespace qv::palette {
constexpr Color hex(unsigned rgb, float a = 1) {
    return {float((rgb >> 16) & 0xff) / 255.0f, float((rgb >> 8) & 0xff) / 255.0f,
            float(rgb & 0xff) / 255.0f, a};
}
inline constexpr Color square = hex(0xE69F00);    // orange
inline constexpr Color diamond = hex(0x56B4E9);   // sky blue
inline constexpr Color circle = hex(0xCC79A7);    // reddish purple
inline constexpr Color triangle = hex(0xF0E442);  // yellow
inline constexpr Color dot = hex(0xFFFFFF);
inline constexpr Color bullet = hex(0x9FF6FF);
inline constexpr Color explosion = hex(0xFFD27A);
inline constexpr Color hitEffect = hex(0xFF6B5B);
inline constexpr Color stars = hex(0xFFFFFF);
inline constexpr Color text = hex(0xF4F7FF);
inline constexpr Color textDim = hex(0xB8C2E0);
inline constexpr Color panel = hex(0x1B2340, 0.88f);
inline constexpr Color bronze = hex(0xCD7F32);
inline constexpr Color silver = hex(0xC9D1D9);
inline constexpr Color gold = hex(0xFFC83D);
// Dims the home screen under a share's own line, so the line and the times stand out.
inline constexpr Color shareVeil = hex(0x0A0F24, 0.4f);
}  // namespace qv::palette
