/*
 * Joins picture ids to the functions that draw them and to their keeping data, through one
 * constant table in which a row's position equals its id's index. Painting and keeping share one
 * lookup, so an index past the table gives false or a default PictureKeeping rather than a stray
 * read. The star field goes another way: its row has no painter, and the two backdrop calls pass
 * their arguments on to the StarFieldPainter held as a member.
 */
#include "art/game_picture_book.hpp"

#include <iterator>

#include "art/icon_pictures.hpp"
#include "art/pictures.hpp"
#include "art/shape_pictures.hpp"
#include "gamecore/game_numbers.hpp"

namespace qv {

namespace {

using namespace art;

// One table row; a null paint marks an id that has no sprite painter. Captureless lambdas convert
// to this plain function pointer, which lets paintShape, paintMedal and paintButton serve several
// rows.
struct Entry {
    PictureId id;
    void (*paint)(const PictureStyle&);
    PictureKeeping keeping;
};

// Every picture once, at the place of its index.
constexpr Entry kEntries[] = {
    {kNoPicture, nullptr, {}},
    {pictures::dot, paintDot, {360, 0, 0, 2.0f, 1, false, true}},
    {pictures::square,
     [](const PictureStyle& s) { paintShape(s, ShapeKind::Square); },
     {90, 0, 0, 1.7f, 1, false, true}},
    {pictures::diamond,
     [](const PictureStyle& s) { paintShape(s, ShapeKind::Diamond); },
     {180, 0, 0, 1.7f, 1, false, true}},
    {pictures::circle,
     [](const PictureStyle& s) { paintShape(s, ShapeKind::Circle); },
     {360, 0, 0, 1.7f, 1, false, true}},
    {pictures::triangle,
     [](const PictureStyle& s) { paintShape(s, ShapeKind::Triangle); },
     {120, 0, 0, 1.75f, 1, false, true}},
    {pictures::rayBullet, paintRayBullet, {360, 0, 0, 1.15f, 1, false, true}},
    {pictures::explosion,
     paintExplosion,
     {360, game_numbers::kExplosionSeconds, 0, 1.05f, 4, true}},
    {pictures::hitEffect, paintHitEffect, {360, 0.5f, 0, 1.25f}},
    {pictures::tutorialSquare, paintTutorialSquare, {90, 0, 1.0f, 1.9f}},
    {pictures::medalBronze, [](const PictureStyle& s) { paintMedal(s, MedalTier::Bronze); }, {}},
    {pictures::medalSilver, [](const PictureStyle& s) { paintMedal(s, MedalTier::Silver); }, {}},
    {pictures::medalGold, [](const PictureStyle& s) { paintMedal(s, MedalTier::Gold); }, {}},
    {pictures::panel, paintPanel, {180, 0, 0, 1.05f}},
    // Drawn as the backdrop (paintBackdrop), never as a sprite picture.
    {pictures::starField, nullptr, {}},
    {pictures::buttonPlay, [](const PictureStyle& s) { paintButton(s, Icon::Play); }, {}},
    {pictures::buttonSong, [](const PictureStyle& s) { paintButton(s, Icon::Song); }, {}},
    {pictures::buttonLeaderboard,
     [](const PictureStyle& s) { paintButton(s, Icon::Leaderboard); },
     {}},
    {pictures::buttonShare, [](const PictureStyle& s) { paintButton(s, Icon::Share); }, {}},
    {pictures::buttonRate, [](const PictureStyle& s) { paintButton(s, Icon::Rate); }, {}},
    {pictures::buttonWebsite, [](const PictureStyle& s) { paintButton(s, Icon::Website); }, {}},
    {pictures::buttonBack, [](const PictureStyle& s) { paintButton(s, Icon::Back); }, {}},
};
static_assert(std::size(kEntries) == pictures::kCount);

// Compares each id's index with its row at compile time, since the size check alone would pass two
// swapped rows. find() depends on this order.
constexpr bool indexedInOrder() {
    for (std::size_t i = 0; i < std::size(kEntries); ++i)
        if (kEntries[i].id.index != i) return false;
    return true;
}
static_assert(indexedInOrder());

// Indexes straight into the table; the last valid index is one below the row count. kNoPicture
// still finds a row, so a non-null result does not mean there is a painter.
const Entry* find(PictureId picture) {
    if (picture.index >= std::size(kEntries)) return nullptr;
    return &kEntries[picture.index];
}

}  // namespace

bool GamePictureBook::paint(const PictureStyle& style, PictureId picture) const {
    const Entry* e = find(picture);
    if (!e || !e->paint) return false;
    e->paint(style);
    return true;
}

// Rows written with empty braces, the star field among them, give the same default value as an
// index past the table.
PictureKeeping GamePictureBook::keeping(PictureId picture) const {
    const Entry* e = find(picture);
    return e ? e->keeping : PictureKeeping{};
}

bool GamePictureBook::isBackdrop(PictureId picture) const {
    return picture == pictures::starField;
}

void GamePictureBook::paintBackdropBase(VertexCanvas& canvas, const Camera& camera, Color color,
                                        std::span<const PixelRect> only) {
    starField_.paintSky(canvas, camera, color, only);
}

void GamePictureBook::paintBackdropDetail(VertexCanvas& canvas, const Camera& camera,
                                          const Transform& transform, Color color, double time) {
    starField_.paintStars(canvas, camera, transform, color, time);
}

}  // namespace qv
