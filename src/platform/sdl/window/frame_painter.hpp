#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/draw/vertex_canvas.hpp"
#include "platform/sdl/window/damage_region.hpp"
#include "platform/sdl/window/label_painter.hpp"
#include "platform/sdl/window/object_ages.hpp"
#include "platform/sdl/window/picture_cache.hpp"
#include "platform/sdl/window/picture_painter.hpp"
#include "platform/sdl/window/sdl_geometry.hpp"
#include "platform/sdl/window/widget_painter.hpp"

struct SDL_Renderer;

namespace qv {
class Engine;
class GameObject;
class Log;
}  // namespace qv

namespace qv::sdl {

class TextRenderer;

struct FramePainterOptions {
    // A second, wider glow layer. Worth it where blending is done by a GPU.
    bool richGlow = true;
    // Clear the output first even when a backdrop covers it (GPU back buffers want it). Bars
    // beside a letterboxed view are cleared in any case: every frame, or with the backdrop's
    // base where that is kept.
    bool alwaysClear = true;
    // Keep finished pictures in textures and copy them (the software renderer's fast path).
    bool cachePictures = false;
    // A soft shadow under labels; the software renderer pays a slow faded copy for each.
    bool labelShadows = true;
    // The output keeps its pixels between frames (the software renderer's window surface):
    // the backdrop's base is painted once and then restored only where the last frame drew.
    bool keepBackdrop = false;

    // What suits the window's renderer: the GPU gets every effect, the software renderer the
    // ones it draws fast.
    static FramePainterOptions forRenderer(bool software) {
        FramePainterOptions o;
        o.richGlow = !software;
        o.alwaysClear = !software;
        o.cachePictures = software;
        o.labelShadows = !software;
        o.keepBackdrop = software;
        return o;
    }
};

// Draws one frame of the current scene from the engine's own data, in phase 8 of a step:
// sprites by sorting order (then creation order), then images, then text and widgets, then
// an open dropdown's rows over everything. Nothing about the scene is kept between frames
// except the age of animated pictures, so what is drawn never lags what the game holds.
class FramePainter {
  public:
    // `pictures` draws the game's pictures; it outlives the painter.
    FramePainter(SDL_Renderer* renderer, TextRenderer& text, Log& log, PictureBook& pictures,
                 FramePainterOptions options = {});

    void draw(Engine& engine);
    void setAlwaysClear(bool on) { options_.alwaysClear = on; }
    // The boxes of the output the last frame changed, for presenting only those; empty when
    // all of it has to go to the screen. Call it after anything drawn over the frame.
    std::span<const PixelRect> changedRects();
    // Where whatever is drawn over the frame after draw (the window's own overlays) notes its
    // boxes, so that the next frame puts the backdrop back under them too.
    DamageRegion& drawnOver() { return damage_; }
    // The next frame repaints the whole output (its pixels were lost or changed elsewhere).
    void repaintAll() { kept_ = false; }
    // Kept pictures copy their opaque cores without blending (the default); see PictureCache.
    void setCopyOpaqueCores(bool on) {
        if (cache_) cache_->setCopyOpaqueCores(on);
    }

    // Labels are blended straight into the window's surface where they can be (the default);
    // off, SDL copies them. For the test that compares the two.
    void setBlendLabelsDirectly(bool on) { labels_.setBlendDirectly(on); }
    // Labels the last frame blended straight into the window's surface.
    std::size_t labelsBlended() const { return labels_.blendedLastFrame(); }
    // A number that changes as it shows (the clock) is blended from pictures of its characters
    // where it can be (the default); off, each of its texts is a label picture of its own.
    void setNumbersFromCharacters(bool on) { labels_.setNumbersFromCharacters(on); }
    // Numbers the last frame blended from their characters' pictures.
    std::size_t numbersFromCharacters() const { return labels_.numbersBlendedLastFrame(); }

    // What the last frame drew, for benchmarks and tests.
    struct Stats {
        // Sprites of active objects, and those of them that were on the screen.
        std::size_t sprites = 0, spritesDrawn = 0;
        std::size_t images = 0, labels = 0, widgets = 0, triangles = 0;
        // Only the tiles where anything changed were drawn again.
        bool changedTilesOnly = false;
    };
    const Stats& stats() const { return stats_; }
    // Pictures made ahead of play for the current scene, and the sprites whose pictures are
    // still to make (a few milliseconds' worth are made each frame).
    std::size_t preparedPictures() const { return preparedCount_; }
    std::size_t spritesToPrepare() const { return ahead_.size(); }
    // Pictures kept as textures (software renderer only).
    std::size_t cachedPictures() const { return cache_ ? cache_->size() : 0; }
    const PictureCache* pictureCache() const { return cache_.get(); }

    // The engine's draw hook: `context` is a FramePainter.
    static void hook(void* context, Engine& engine);

  private:
    struct Item {
        int order;
        std::uint64_t creation;
        GameObject* object;
        int kind;
    };
    void collect(Engine& engine);
    // Notes the pictures a scene that is new (or has new objects) will show, to be made in
    // the frames after (makeAhead): the first frame of a scene draws only what it shows.
    void prepare(Engine& engine);
    void makeAhead();
    // Paints the backdrop's base where it is needed; false when this frame cannot build on the
    // last one and the backdrop is painted in full by drawSprite.
    bool restoreBackdrop(Engine& engine);
    // Builds this frame on the last one where only what changed is drawn again: finds each
    // kept picture's look and the stars' boxes, compares them with the last frame's, and
    // restores the sky and draws everything again only in the tiles where anything changed
    // (or something untracked was drawn). False when this frame cannot be drawn that way.
    bool drawChangedTiles(Engine& engine, GameObject& backdrop);
    // The tiles to draw again, from this frame's and the last frame's looks and stars.
    void findChangedTiles();
    // Paints the backdrop's base, only inside `only` (the view's output pixels) unless empty.
    void paintBase(const Camera& camera, Color color, std::span<const PixelRect> only);
    // Fills the stars' boxes found for this frame (drawChangedTiles noted them).
    void replayStars();
    // Whether the view leaves bars of the output around it (a letterboxed or scaled view).
    bool barsShow() const;
    PictureCache::Sprite cacheSprite(GameObject& object, Engine& engine, float age) const;
    // Whether the sprite can show on the screen (pools park their idle objects off it).
    bool onScreen(GameObject& object) const;
    void drawSprite(GameObject& object, Engine& engine, std::size_t index);
    void drawImage(GameObject& object, Engine& engine);

    SDL_Renderer* renderer_;
    TextRenderer& text_;
    FramePainterOptions options_;
    SdlGeometry geometry_;
    VertexCanvas canvas_;
    PicturePainter pictures_;
    LabelPainter labels_;
    WidgetPainter widgets_;
    ObjectAges ages_;
    std::unique_ptr<PictureCache> cache_;
    std::vector<Item> sprites_, images_, overlays_;
    Stats stats_;
    // The backdrop kept in the output: this frame's and last frame's drawing over it, what
    // the base was painted for, and the boxes to present.
    DamageRegion damage_, lastDamage_;
    bool kept_ = false, restored_ = false, full_ = true, partial_ = false;
    // The scene load (Engine::sceneLoadCount) the base was painted for.
    std::uint64_t keptLoad_ = 0;
    std::uint32_t keptColor_ = 0;
    // The view the base was painted in: its size, and its place in the output.
    int keptWidth_ = 0, keptHeight_ = 0, keptX_ = 0, keptY_ = 0;
    // This frame's view stretches a logical size to the window.
    bool stretched_ = false;
    std::vector<PixelRect> changed_;
    std::vector<unsigned char> tiles_;
    // The scene load (and its object count) whose pictures were made.
    std::uint64_t preparedLoad_ = 0;
    std::size_t preparedObjects_ = 0, preparedCount_ = 0;
    std::vector<PictureCache::Sprite> ahead_;
    bool aheadFresh_ = false;
    // Drawing only the changed tiles: each sprite's look (by its place in sprites_), the
    // stars' boxes, this frame's and the last one's, the ages found for this frame, and the
    // tiles (rows of boxes) drawn again.
    struct Look {
        int order;
        std::uint64_t creation;
        PictureCache::Look look;
    };
    std::vector<Look> looks_, lastLooks_;
    std::vector<SdlGeometry::Fill> stars_, lastStars_;
    std::vector<float> ages_of_;
    std::vector<unsigned char> dirtyTiles_;
    std::vector<PixelRect> dirty_, pieces_, restoreUnder_;
    // layered_: this frame drew only its changed tiles; looked_: it found every sprite's look
    // and the stars' boxes, so the next frame can compare with it.
    bool layered_ = false, lastLayered_ = false, agesKnown_ = false;
    bool looked_ = false, lastLooked_ = false;
    // Frames in a row this way lost to restoring the boxes drawn, and frames it rests for.
    int tilesLost_ = 0, tilesRestFor_ = 0;
};

}  // namespace qv::sdl
