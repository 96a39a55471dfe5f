#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/content_id.hpp"
#include "platform/draw/picture_book.hpp"
#include "platform/draw/placement.hpp"
#include "platform/draw/vertex_canvas.hpp"
#include "platform/math.hpp"
#include "platform/sdl/window/sdl_geometry.hpp"
#include "platform/sdl/window/surface_blend.hpp"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace qv::sdl {

class PicturePainter;

// Pictures drawn once into textures and copied to the screen after that, for the software
// renderer: it fills translucent triangles slowly (each through a scratch surface of its own),
// while copying a finished picture costs about a nanosecond a pixel. A picture is kept per
// size, colour, turn (in steps of 360 / 128 degrees, fewer where the shape is symmetric) and
// moment of its animation (one a frame), and let go when unused for a while. What a scene
// will show in play is made when it loads (prepare) and kept as long as the scene lives, so no
// frame of play pays for drawing a picture anew.
// Each picture is kept in the one form the drawing needs: its premultiplied pixels, blended
// straight into the window's surface, where nothing scales or offsets the drawing; an SDL
// texture otherwise (a letterboxed or scaled view). When the view changes between the two
// (at a resize), every kept picture is made again in the other form at once.
class PictureCache {
  public:
    // A picture unused for this many drawn frames (five seconds) gives its texture back, long
    // enough for a slowly turning picture to come round to a kept turn again.
    static constexpr std::uint64_t kEvictAfterFrames = 300;
    // Looking for unused pictures once a second is soon enough and keeps the scan out of
    // nearly every frame.
    static constexpr std::uint64_t kEvictScanEvery = 60;
    static constexpr int kTurnSteps = 128;

    PictureCache(SDL_Renderer* renderer, PicturePainter& pictures);
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // What is needed to draw one sprite's picture.
    struct Sprite {
        PictureId picture;
        Vec2 centre;      // pixels
        Vec2 sizePixels;  // the picture's box, scale included
        float rotation;   // degrees, counter-clockwise
        Color color;
        float age;
        double time;
        std::uint64_t seed;
    };
    // Copies the picture to the screen, drawing it first if it is not kept yet. False when the
    // picture cannot be kept (no texture could be made): the caller draws it directly.
    // `drawn` (when given) gets the screen box the copy covered, empty when nothing was drawn.
    bool draw(const Sprite& sprite, PixelRect* drawn = nullptr);
    // At the start of each frame: finds which form the pictures are needed in now and, if it
    // changed, makes every kept picture again in that form.
    void beginFrame();
    // Whether kept pictures are blended straight into the window's surface (else textures).
    bool blendsDirectly() const { return direct_; }

  private:
    struct Entry;

  public:
    // Where and what a sprite's picture would be copied, found without copying it: two
    // frames with equal looks for a sprite show the same pixels for it.
    struct Look {
        const Entry* entry = nullptr;  // null: nothing to draw (a finished burst)
        // The output pixels it covers; where a stretched view has it, a pixel more each side.
        PixelRect box{0, 0, 0, 0};
        // The picture's top-left as the drawing places it (before any stretch).
        int x = 0, y = 0;
        bool operator==(const Look& o) const { return entry == o.entry && x == o.x && y == o.y; }
    };
    // False when the picture cannot be kept (as draw). Counts as a use of the picture.
    bool look(const Sprite& sprite, Look& out);
    // Whether kept pictures can be blended straight into the output now (copyLook).
    bool canCopyLooks() { return blendTarget() != nullptr; }
    // Blends a looked-up picture into the output, only inside `clips` (output pixels);
    // `drawn` gets each piece blended, for presenting.
    void copyLook(const Look& look, std::span<const PixelRect> clips,
                  std::vector<PixelRect>& drawn);
    // Makes and keeps every picture the sprite can show: each moment of its animation, each
    // variant, and each turn when the picture turns in play (else the sprite's own turn).
    // Kept until releasePrepared. Stops once `deadline` (SDL's performance counter) has
    // passed and returns false; called again it goes on where it stopped. `made` counts the
    // pictures made.
    bool prepare(const Sprite& sprite, std::uint64_t deadline, std::size_t& made);
    // A scene ended: its prepared pictures become ordinary ones again, and once the next frame
    // is drawn every picture that frame did not use is let go (the new scene makes its own
    // in the frames after), and the memory they held goes back to the system.
    void releasePrepared();
    // Objects of the scene went (the tutorial's square once tapped): the prepared pictures of
    // a picture and colour no object left in the scene has become ordinary ones, let go once
    // unused for a while. `kept` holds the pictures still there, by their sprites' looks.
    void keepPreparedOnly(std::span<const Sprite> kept);
    void endFrame();
    void clear();
    std::size_t size() const { return entries_.size(); }
    // The memory the kept pictures' pixels hold (textures counted at 4 bytes a pixel).
    std::size_t keptBytes() const;
    // Pixels copied to the screen in the last finished frame, and pictures drawn anew in it.
    std::size_t copiedPixels() const { return lastCopied_; }
    std::size_t madeLastFrame() const { return lastMade_; }
    // Of the copied pixels, those copied without blending (opaque cores).
    std::size_t opaquePixels() const { return lastOpaque_; }
    // Opaque cores copied without blending (on by default): off, every picture is blended
    // whole, which gives the same pixels; for the test that shows it.
    void setCopyOpaqueCores(bool on) { copyCores_ = on; }

  private:
    struct Key {
        std::uint64_t picture;
        std::uint32_t color;
        std::uint16_t width, height;
        std::uint16_t turn, moment;
        std::uint8_t variant;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Entry {
        // What the picture was made from, to make it again in the other form.
        PictureId picture;
        Color color;
        // Only one of the two is kept: the texture when pictures are copied by SDL, the
        // premultiplied pixels when they are blended straight into the window's surface.
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        // Where the kept picture's top-left lies from the picture's centre, in pixels: the
        // texture is trimmed to the pixels that show.
        int left = 0, top = 0;
        std::uint64_t lastUsed = 0;
        bool prepared = false;
        // The largest box of fully opaque pixels, in the texture: copied without blending,
        // which costs the software renderer a fraction of a blended copy. Empty: none.
        PixelRect core{0, 0, 0, 0};
        // The same pixels for blending straight into the window's surface.
        BlendPicture blend;
    };
    // The key of a sprite's picture at one turn and moment.
    Key keyOf(const Sprite& sprite, const PictureKeeping& p, int turn, int moment) const;
    // The kept picture for `key`, made now if need be; null when no texture could be made.
    Entry* find(const Key& key, const Sprite& sprite);
    // Cuts the drawn texture down to its visible pixels (most of a turned box is empty).
    Entry trim(SDL_Texture* drawn, int width, int height);
    bool made(const Entry& e) const { return e.texture || !e.blend.empty(); }
    // The largest box of opaque pixels in the trimmed picture (rows of `stride` pixels).
    PixelRect opaqueCore(const std::uint32_t* pixels, int stride, int width, int height);
    // False when the entry has no form the drawing can use now.
    bool copy(const Entry& e, int x, int y);
    // The output pixels a picture placed with its top-left at (x, y) covers.
    PixelRect outputBox(const Entry& e, int x, int y) const;
    // Blends the picture into a stretched view as SDL's copy of its texture draws it, only
    // inside `clip`.
    void blendStretched(const Entry& e, SDL_Surface& target, int x, int y, const SDL_Rect& clip);
    // The window surface the renderer draws into, when kept pictures can be blended into it
    // directly (nothing scales, offsets or clips the drawing); else null.
    SDL_Surface* blendTarget();
    Entry make(const Key& key, const Sprite& sprite, float rotation, float age, double time);
    // Lets go of the pictures not prepared and last used before `frame`; how many went.
    std::size_t evictUsedBefore(std::uint64_t frame);
    // Gives the heap's free pages back to the system.
    static void releaseFreedMemory();

    SDL_Renderer* renderer_;
    PicturePainter& pictures_;
    SdlGeometry geometry_;
    VertexCanvas canvas_;
    std::unordered_map<Key, Entry, KeyHash> entries_;
    // The sprites prepared already (their keys at the first moment and variant, turn 0 for
    // pictures that turn), so preparing a scene again costs a look-up each.
    std::vector<Key> preparedLooks_;
    std::uint64_t frame_ = 0;
    std::vector<std::uint32_t> pixels_;
    std::vector<int> runs_, stack_;
    bool failed_ = false;
    // Set when a scene ended: the end of the next frame lets go of what it did not use.
    bool dropUnused_ = false;
    std::size_t copiedPixels_ = 0, made_ = 0, opaque_ = 0;
    std::size_t lastCopied_ = 0, lastMade_ = 0, lastOpaque_ = 0;
    bool copyCores_ = true;
    bool software_ = false;
    // The form pictures are made in (see the class's comment).
    bool direct_ = false;
    // How the view blended into last is stretched.
    ViewScale scale_;
};

}  // namespace qv::sdl
