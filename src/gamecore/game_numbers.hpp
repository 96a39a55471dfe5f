#pragma once

// Numbers of the game that more than one folder needs: the behaviour that acts on one and the
// picture that shows it read it from here, so they cannot drift apart.
namespace qv::game_numbers {

// The star field scrolls down this far and jumps back; its picture repeats with this period,
// so the jump never shows.
inline constexpr float kStarFieldPeriod = 6.5f;
// How long an explosion shows after a bullet meets a shape; its picture is one burst as long.
inline constexpr float kExplosionSeconds = 0.4f;

}  // namespace qv::game_numbers
