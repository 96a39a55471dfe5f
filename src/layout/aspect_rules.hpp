#pragma once
#include <optional>

#include "platform/camera.hpp"
#include "platform/math.hpp"

namespace qv {

// The two screen shapes the scenes are laid out for: sprites on a 16:9 screen, labels on 5:3.
inline constexpr double kSpriteReference = 16.0 / 9.0;
inline constexpr double kLabelReference = 5.0 / 3.0;

// How far a screen is from a reference shape, all in double precision:
// r = W / H, g = r / R (above 1 on wider screens), h = 1 / g.
struct AspectRatios {
    double r = 1, reference = 1, g = 1, h = 1;
    // None for a screen without height (a minimised window): it changes nothing.
    static std::optional<AspectRatios> of(const Screen& screen, double reference);
    bool wider() const { return r > reference; }
    bool narrower() const { return r < reference; }
};

// One member's rule: changes the element's local scale and world position in place.
// Each changed component is the factor times the old component widened to double, rounded
// back to float; the others keep their values.
struct AspectRule {
    double reference;
    void (*apply)(const AspectRatios&, Vec3& scale, Vec3& position);
};

// Applies `rule` for `screen`; false (nothing changed) when the screen has no height.
bool applyAspectRule(const AspectRule& rule, const Screen& screen, Vec3& scale, Vec3& position);

// The rules of the family, by the name of the member that carries each.
namespace aspect_rules {
extern const AspectRule generalUIScalerAndPositioner;
extern const AspectRule staticSpriteScalerAndPositioner;
extern const AspectRule kineticSpriteScaler;
extern const AspectRule inputFieldScaler;
extern const AspectRule inputNameScaler;
extern const AspectRule textPageScaler;
extern const AspectRule textPercentileScaler;
extern const AspectRule textScoreScalerBest;
extern const AspectRule textScoreScalerGame;
extern const AspectRule textScoreScalerLeaderboardsName;
extern const AspectRule textScoreScalerLeaderboardsRank;
extern const AspectRule textScoreScalerLeaderboardsScore;
extern const AspectRule textScoreScalerSong;
extern const AspectRule textScoreScalerTime;
extern const AspectRule tapLeftTextScaler;
extern const AspectRule tapRightTextScaler;
}  // namespace aspect_rules

}  // namespace qv
