#include "layout/aspect_rules.hpp"

namespace qv {

std::optional<AspectRatios> AspectRatios::of(const Screen& screen, double reference) {
    if (screen.height <= 0 || screen.width <= 0) return std::nullopt;
    AspectRatios a;
    a.r = double(screen.width) / double(screen.height);
    a.reference = reference;
    a.g = a.r / reference;
    a.h = 1.0 / a.g;
    return a;
}

bool applyAspectRule(const AspectRule& rule, const Screen& screen, Vec3& scale, Vec3& position) {
    std::optional<AspectRatios> a = AspectRatios::of(screen, rule.reference);
    if (!a) return false;
    rule.apply(*a, scale, position);
    return true;
}

namespace {

void times(float& component, double factor) {
    component = float(factor * double(component));
}

// A 5:3 member's position step: one factor for wider screens, another for narrower ones, and
// nothing at all on a screen of exactly the reference shape.
template <class Wide, class Narrow>
void sided(const AspectRatios& a, float& component, Wide wide, Narrow narrow) {
    if (a.wider())
        times(component, wide(a));
    else if (a.narrower())
        times(component, narrow(a));
}

// Sprites that keep their share of the screen's width: stretched and moved along x by g.
void stretchAlongX(const AspectRatios& a, Vec3& scale, Vec3& position) {
    times(scale.x, a.g);
    times(position.x, a.g);
}

// Columns of the leaderboard that sit a little further out on wide screens.
void pageColumn(const AspectRatios& a, Vec3&, Vec3& position) {
    sided(
        a, position.x, [](const AspectRatios& r) { return 1 - (1 - r.h) / 3.5; },
        [](const AspectRatios& r) { return (r.h - 1) / 3 + 1; });
}

// Tutorial and time labels: flatter on wide screens, taller on narrow ones.
void flatten(const AspectRatios& a, Vec3& scale) {
    times(scale.y, a.h);
}

}  // namespace

namespace aspect_rules {

const AspectRule generalUIScalerAndPositioner{kSpriteReference, stretchAlongX};
const AspectRule staticSpriteScalerAndPositioner{kSpriteReference, stretchAlongX};

// Moving sprites keep their shape: both axes go halfway from 1 toward g.
const AspectRule kineticSpriteScaler{kSpriteReference, [](const AspectRatios& a, Vec3& s, Vec3&) {
                                         const double k = 1 + (a.g - 1) * 0.5;
                                         times(s.x, k);
                                         times(s.y, k);
                                     }};

const AspectRule inputFieldScaler{kLabelReference,
                                  [](const AspectRatios& a, Vec3& s, Vec3&) { times(s.x, a.g); }};

const AspectRule inputNameScaler{kLabelReference, [](const AspectRatios& a, Vec3& s, Vec3& p) {
                                     times(s.x, a.g);
                                     sided(
                                         a, p.x,
                                         [](const AspectRatios& r) { return 1 - (1 - r.h) / 5; },
                                         [](const AspectRatios& r) { return (r.h - 1) / 5 + 1; });
                                 }};

const AspectRule textPageScaler{kLabelReference, pageColumn};

const AspectRule textPercentileScaler{
    kLabelReference, [](const AspectRatios& a, Vec3&, Vec3& p) {
        sided(
            a, p.x, [](const AspectRatios& r) { return 1 - (1 - r.h) / 5; },
            [](const AspectRatios& r) { return (r.h - 1) / 5 + 1; });
    }};

const AspectRule textScoreScalerBest{
    kLabelReference, [](const AspectRatios& a, Vec3& s, Vec3& p) {
        flatten(a, s);
        sided(
            a, p.y, [](const AspectRatios& r) { return 1 + (1 - r.h) * 0.25; },
            [](const AspectRatios& r) { return 1 - (r.h - 1) * 0.125; });
    }};

const AspectRule textScoreScalerGame{kLabelReference,
                                     [](const AspectRatios& a, Vec3& s, Vec3&) { flatten(a, s); }};

const AspectRule textScoreScalerLeaderboardsName{
    kLabelReference, [](const AspectRatios& a, Vec3& s, Vec3& p) {
        flatten(a, s);
        sided(
            a, p.y, [](const AspectRatios& r) { return r.h; },
            [](const AspectRatios& r) { return 1 - (r.h - 1) / 6; });
    }};

// The rank column moves out furthest; past 2:1 it takes a larger share still.
const AspectRule textScoreScalerLeaderboardsRank{
    kLabelReference, [](const AspectRatios& a, Vec3&, Vec3& p) {
        sided(
            a, p.x,
            [](const AspectRatios& r) {
                const double k = r.r > 2 ? 1.4 : 1.3;
                return 1 + k * (1 - r.h);
            },
            [](const AspectRatios& r) { return 1 - (r.h - 1) * 0.75; });
    }};

const AspectRule textScoreScalerLeaderboardsScore{kLabelReference, pageColumn};

// The song label keeps its laid-out size: the flattening it would get (h along both axes) is
// worked out and left unused.
const AspectRule textScoreScalerSong{kLabelReference, [](const AspectRatios& a, Vec3& s, Vec3&) {
                                         [[maybe_unused]] const double x = a.h * double(s.x);
                                         [[maybe_unused]] const double y = a.h * double(s.y);
                                     }};

const AspectRule textScoreScalerTime{
    kLabelReference, [](const AspectRatios& a, Vec3& s, Vec3& p) {
        flatten(a, s);
        sided(
            a, p.y, [](const AspectRatios& r) { return 1 - (1 - r.h) / 6; },
            [](const AspectRatios& r) { return (r.h - 1) / 6 + 1; });
    }};

// The tutorial's instruction labels.
const AspectRule tapLeftTextScaler{kLabelReference, [](const AspectRatios& a, Vec3& s, Vec3& p) {
                                       flatten(a, s);
                                       sided(
                                           a, p.y, [](const AspectRatios& r) { return 2 - r.h; },
                                           [](const AspectRatios& r) { return 1 - (r.h - 1) / 6; });
                                   }};
const AspectRule tapRightTextScaler = tapLeftTextScaler;

}  // namespace aspect_rules

}  // namespace qv
