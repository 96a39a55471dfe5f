#pragma once
// A scene holding every picture, an image, both widgets and labels in three scripts, laid out
// like a screen of the game, for looking at what the window draws.
#include <span>
#include <string_view>

#include "platform/content_id.hpp"
#include "platform/math.hpp"
#include "platform/scene.hpp"

namespace qv::sdl::testing {

struct ShowcaseSprite {
    PictureId picture;
    Vec3 position;
    Vec2 size;
    float rotation;
    Color color;
    int order;
};

// The colours that colour-blind players tell apart (Okabe and Ito).
inline constexpr Color kOrange{0.902f, 0.624f, 0.0f, 1};      // #E69F00, squares
inline constexpr Color kSkyBlue{0.337f, 0.706f, 0.914f, 1};   // #56B4E9, diamonds
inline constexpr Color kPurple{0.8f, 0.475f, 0.655f, 1};      // #CC79A7, circles
inline constexpr Color kYellow{0.941f, 0.894f, 0.259f, 1};    // #F0E442, triangles
inline constexpr Color kGreen{0.0f, 0.62f, 0.451f, 1};        // #009E73
inline constexpr Color kBlue{0.0f, 0.447f, 0.698f, 1};        // #0072B2
inline constexpr Color kVermillion{0.835f, 0.369f, 0.0f, 1};  // #D55E00

inline constexpr std::string_view kLatin = "Best time";
inline constexpr std::string_view kArabic = "\u0623\u0641\u0636\u0644 \u0648\u0642\u062A";
inline constexpr std::string_view kArabicFirstLetter = "\u0623";
inline constexpr std::string_view kDevanagari =
    "\u0938\u092C\u0938\u0947 \u0905\u091A\u094D\u091B\u093E \u0938\u092E\u092F";

// Every sprite of the showcase but the star field, in drawing order.
std::span<const ShowcaseSprite> showcaseSprites();
// The header bar image behind the labels and widgets.
inline constexpr Vec3 kBarCentre{0, 2.85f, 0};
inline constexpr Vec2 kBarSize{12.8f, 1.5f};
inline constexpr Vec3 kArabicAt{-1.3f, 2.85f, 0};
inline constexpr Vec3 kDropdownAt{4.9f, 3.15f, 0};
inline constexpr Vec3 kFieldAt{4.9f, 2.5f, 0};

void buildShowcase(Scene& scene);
// Only the star field, at a given scroll position.
void buildStarFieldAt(Scene& scene, float y);

}  // namespace qv::sdl::testing
