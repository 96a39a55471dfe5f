#include "platform/sdl/window/picture_cache.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <functional>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/sdl/window/picture_painter.hpp"

namespace qv::sdl {

namespace {

// Rounds each channel to a byte, red in the highest: 0.5 becomes 128. Colours that round to the
// same bytes share one kept picture.
std::uint32_t pack(Color c) {
    auto ch = [](float v) { return std::uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return (ch(c.r) << 24) | (ch(c.g) << 16) | (ch(c.b) << 8) | ch(c.a);
}

constexpr float kFrame = 1.0f / 60.0f;

}  // namespace

std::size_t PictureCache::KeyHash::operator()(const Key& k) const {
    std::uint64_t h = k.picture;
    auto mix = [&](std::uint64_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(k.color);
    // Both halves are 16 bits wide, so the two packed pairs here do not overlap. A hash collision
    // costs time but not correctness, as Key's equality compares all the fields.
    mix((std::uint64_t(k.width) << 16) | k.height);
    mix((std::uint64_t(k.turn) << 16) | k.moment);
    mix(k.variant);
    return std::size_t(h);
}

PictureCache::PictureCache(SDL_Renderer* renderer, PicturePainter& pictures)
    : renderer_(renderer), pictures_(pictures), geometry_(renderer), canvas_(geometry_, 4096) {
    canvas_.setOverwrite(true);
    entries_.reserve(1024);
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    // A first guess at the form; beginFrame corrects it once the blend target can be asked for.
    direct_ = software_;
}

void PictureCache::beginFrame() {
    bool direct = blendTarget() != nullptr;
    if (direct == direct_) return;
    direct_ = direct;
    // Made again from what they were made from, so they look as they did.
    float step = 360.0f / kTurnSteps;
    for (auto& [key, e] : entries_) {
        // The sprite needs just the picture and the colour here, as make takes size, turn, moment
        // and variant from the key or from the arguments derived from it.
        Sprite s{e.picture, {}, {}, 0, e.color, 0, 0, 0};
        Entry again = make(key, s, float(key.turn) * step,
                           float(key.moment) * kFrame + kFrame * 0.5f, double(key.moment) * kFrame);
        if (e.texture) SDL_DestroyTexture(e.texture);
        // The entry is replaced in place, so its address holds. Without these two values a
        // prepared picture would lose its protection and the rest would look long unused to
        // endFrame.
        again.prepared = e.prepared;
        again.lastUsed = e.lastUsed;
        e = std::move(again);
    }
}

PictureCache::~PictureCache() {
    // The textures belong to a renderer this class does not own, so that renderer must still be
    // alive here.
    clear();
}

void PictureCache::clear() {
    for (auto& [key, e] : entries_)
        if (e.texture) SDL_DestroyTexture(e.texture);
    entries_.clear();
    preparedLooks_.clear();
}

PictureCache::Key PictureCache::keyOf(const Sprite& s, const PictureKeeping& p, int turn,
                                      int moment) const {
    // Whole pixels, at least one: a box of 31.4 by 0.2 is kept as 31 by 1. Sprites whose sizes
    // round alike share a picture.
    float w = std::max(1.0f, std::round(s.sizePixels.x)),
          h = std::max(1.0f, std::round(s.sizePixels.y));
    return Key{s.picture.index,
               pack(s.color),
               std::uint16_t(w),
               std::uint16_t(h),
               std::uint16_t(turn),
               std::uint16_t(moment),
               std::uint8_t(s.seed % std::uint64_t(std::max(1, p.variants)))};
}

namespace {

int stepsPerTurn(const PictureKeeping& p) {
    float step = 360.0f / PictureCache::kTurnSteps;
    // A step is 2.8125 degrees, so a symmetry of 90 gives 32 distinct turns and one of 360 gives
    // all 128.
    return std::max(1, int(std::lround(p.symmetry / step)));
}

// The turn in steps, folded by the picture's symmetry.
int turnOf(const PictureKeeping& p, float rotation) {
    int steps = stepsPerTurn(p);
    // With a symmetry of 90, a rotation of 100 degrees rounds to step 36 and folds to 4. One of
    // -10 rounds to -4, and the remainder keeps that sign, so 32 is added to give 28.
    int turn = int(std::lround(rotation / (360.0f / PictureCache::kTurnSteps))) % steps;
    return turn < 0 ? turn + steps : turn;
}

}  // namespace

PictureCache::Entry* PictureCache::find(const Key& key, const Sprite& s) {
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        float step = 360.0f / kTurnSteps;
        // Everything drawn follows from the key's rounded values, not the sprite's exact ones, so
        // whichever sprite comes first makes the same picture. Age is taken from the middle of the
        // frame step and time from its start: moment 3 gives 3.5/60 and 3/60 of a second.
        // beginFrame uses the same formulas and must stay in step with these.
        Entry made = make(key, s, float(key.turn) * step,
                          float(key.moment) * kFrame + kFrame * 0.5f, double(key.moment) * kFrame);
        // The local variable hides the method of the same name, hence the explicit this. One
        // failure sets failed_ for good: draw and look then return false straight away, and
        // prepare reports that it is finished.
        if (!this->made(made)) {
            failed_ = true;
            return nullptr;
        }
        it = entries_.emplace(key, std::move(made)).first;
        ++made_;
    }
    return &it->second;
}

bool PictureCache::draw(const Sprite& s, PixelRect* drawn) {
    if (drawn) *drawn = {};
    if (failed_) return false;
    PictureKeeping p = pictures_.book().keeping(s.picture);
    int moment = 0;
    if (p.agePeriod > 0) moment = int(std::min(s.age, p.agePeriod) / kFrame);
    if (p.timePeriod > 0) moment = int(std::fmod(s.time, double(p.timePeriod)) / kFrame);
    // A picture that is gone after its age (a finished burst) shows nothing.
    if (p.goneAfterAge && s.age >= p.agePeriod) return true;

    Entry* e = find(keyOf(s, p, turnOf(p, s.rotation), moment), s);
    if (!e) return false;
    e->lastUsed = frame_;
    int x = int(std::round(s.centre.x)) + e->left, y = int(std::round(s.centre.y)) + e->top;
    if (!copy(*e, x, y)) return false;
    if (drawn) *drawn = outputBox(*e, x, y);
    copiedPixels_ += std::size_t(e->width) * std::size_t(e->height);
    return true;
}

SDL_Surface* PictureCache::blendTarget() {
    return software_ ? directBlendTarget(renderer_, scale_) : nullptr;
}

PixelRect PictureCache::outputBox(const Entry& e, int x, int y) const {
    if (!scale_.stretched()) return {x, y, e.width, e.height};
    int x0 = int(std::floor(float(x) * scale_.x)) - 1,
        y0 = int(std::floor(float(y) * scale_.y)) - 1;
    int x1 = int(std::ceil(float(x + e.width) * scale_.x)) + 1,
        y1 = int(std::ceil(float(y + e.height) * scale_.y)) + 1;
    return {x0, y0, x1 - x0, y1 - y0};
}

void PictureCache::blendStretched(const Entry& e, SDL_Surface& target, int x, int y,
                                  const SDL_Rect& clip) {
    // SDL's software renderer: the copy's box scaled in floating point and cut to whole
    // pixels, placed in the view, cut to the view (or, where it leaves the output, stretched
    // whole first and cut after). One copy of the whole picture, as copy() makes it there.
    const SDL_Rect bounds{0, 0, target.w, target.h};
    SDL_Rect to{int(float(x) * scale_.x), int(float(y) * scale_.y), int(float(e.width) * scale_.x),
                int(float(e.height) * scale_.y)};
    int ox = to.x + scale_.viewX, oy = to.y + scale_.viewY;
    bool leaves = ox < 0 || oy < 0 || ox + to.w > scale_.outputW || oy + to.h > scale_.outputH;
    e.blend.blendStretched(target, {0, 0, e.width, e.height}, to, bounds, leaves, clip);
}

bool PictureCache::look(const Sprite& s, Look& out) {
    out = {};
    if (failed_) return false;
    PictureKeeping p = pictures_.book().keeping(s.picture);
    int moment = 0;
    if (p.agePeriod > 0) moment = int(std::min(s.age, p.agePeriod) / kFrame);
    if (p.timePeriod > 0) moment = int(std::fmod(s.time, double(p.timePeriod)) / kFrame);
    if (p.goneAfterAge && s.age >= p.agePeriod) return true;
    Entry* e = find(keyOf(s, p, turnOf(p, s.rotation), moment), s);
    if (!e || e->blend.empty()) return false;
    e->lastUsed = frame_;
    int x = int(std::round(s.centre.x)) + e->left, y = int(std::round(s.centre.y)) + e->top;
    out = {e, outputBox(*e, x, y), x, y};
    return true;
}

void PictureCache::copyLook(const Look& look, std::span<const PixelRect> clips,
                            std::vector<PixelRect>& drawn) {
    if (!look.entry) return;
    SDL_Surface* target = blendTarget();
    if (!target) return;
    const PixelRect& b = look.box;
    for (const PixelRect& c : clips) {
        int x0 = std::max(b.x, c.x), y0 = std::max(b.y, c.y);
        int x1 = std::min(b.x + b.w, c.x + c.w), y1 = std::min(b.y + b.h, c.y + c.h);
        if (x0 >= x1 || y0 >= y1) continue;
        SDL_Rect piece{x0, y0, x1 - x0, y1 - y0};
        if (scale_.stretched())
            blendStretched(*look.entry, *target, look.x, look.y, piece);
        else
            opaque_ += look.entry->blend.blendOnto(*target, b.x, b.y, copyCores_, piece);
        copiedPixels_ += std::size_t(piece.w) * std::size_t(piece.h);
        drawn.push_back({x0, y0, x1 - x0, y1 - y0});
    }
}

bool PictureCache::copy(const Entry& e, int x, int y) {
    if (!e.blend.empty()) {
        if (SDL_Surface* target = blendTarget()) {
            if (scale_.stretched())
                blendStretched(e, *target, x, y, SDL_Rect{0, 0, target->w, target->h});
            else
                opaque_ += e.blend.blendOnto(*target, x, y, copyCores_);
            return true;
        }
    }
    if (!e.texture) return false;
    const PixelRect& c = e.core;
    // A stretched copy cuts each box to whole pixels on its own, so a core and its rim copied
    // apart would part by a row or column of pixels: there the picture is copied whole.
    float scaleX = 1, scaleY = 1;
    SDL_RenderGetScale(renderer_, &scaleX, &scaleY);
    if (!copyCores_ || c.w == 0 || scaleX != 1 || scaleY != 1) {
        SDL_Rect dst{x, y, e.width, e.height};
        SDL_RenderCopy(renderer_, e.texture, nullptr, &dst);
        return true;
    }
    // The core is copied as it is; the rim around it (above, below, left, right) is blended.
    // An opaque pixel blended comes out as itself, so the picture looks the same either way.
    SDL_Rect core{c.x, c.y, c.w, c.h};
    SDL_Rect at{x + c.x, y + c.y, c.w, c.h};
    SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer_, e.texture, &core, &at);
    SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
    const SDL_Rect rim[4] = {{0, 0, e.width, c.y},
                             {0, c.y + c.h, e.width, e.height - c.y - c.h},
                             {0, c.y, c.x, c.h},
                             {c.x + c.w, c.y, e.width - c.x - c.w, c.h}};
    for (const SDL_Rect& r : rim) {
        if (r.w <= 0 || r.h <= 0) continue;
        SDL_Rect dst{x + r.x, y + r.y, r.w, r.h};
        SDL_RenderCopy(renderer_, e.texture, &r, &dst);
    }
    opaque_ += std::size_t(c.w) * std::size_t(c.h);
    return true;
}

PixelRect PictureCache::opaqueCore(const std::uint32_t* pixels, int stride, int width, int height) {
    // The largest rectangle under a histogram, row by row: runs_[x] is how many opaque pixels
    // end at this row in column x.
    runs_.assign(std::size_t(width) + 1, 0);
    PixelRect best{0, 0, 0, 0};
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* row = pixels + std::size_t(y) * stride;
        for (int x = 0; x < width; ++x)
            runs_[std::size_t(x)] = (row[x] >> 24) == 255 ? runs_[std::size_t(x)] + 1 : 0;
        stack_.clear();
        for (int x = 0; x <= width; ++x) {
            int h = x < width ? runs_[std::size_t(x)] : 0;
            // The stack holds columns of rising run length. A column is popped when a run no
            // longer than its own arrives, which fixes how wide its rectangle can be. For runs 3,
            // 5, 5, 2 the last column pops a 5 high, 2 wide box (area 10), then a 3 high, 3 wide
            // one (area 9). The extra column at x == width has height 0 and pops whatever is left.
            while (!stack_.empty() && runs_[std::size_t(stack_.back())] >= h) {
                int top = runs_[std::size_t(stack_.back())];
                stack_.pop_back();
                int from = stack_.empty() ? 0 : stack_.back() + 1;
                if (top * (x - from) > best.w * best.h) best = {from, y - top + 1, x - from, top};
            }
            stack_.push_back(x);
        }
    }
    // Splitting a copy in five pays only for a core of some size.
    constexpr int kWorthIt = 24 * 24;
    // The limit is 576 pixels: a core of 30 by 19 is dropped and one of 30 by 20 is kept.
    if (best.w * best.h < kWorthIt) return {0, 0, 0, 0};
    return best;
}

bool PictureCache::prepare(const Sprite& s, std::uint64_t deadline, std::size_t& made) {
    if (failed_) return true;
    PictureKeeping p = pictures_.book().keeping(s.picture);
    int moments = 1;
    // Age is held at its period in draw, so the moment at the period itself counts too: a period
    // of 0.27 reaches moment 16, which makes 17. Time wraps before its period, so rounding up is
    // enough: 0.26 gives 16 moments, 0 to 15.
    if (p.agePeriod > 0) moments = int(p.agePeriod / kFrame) + 1;
    if (p.timePeriod > 0) moments = int(std::ceil(p.timePeriod / kFrame));
    int firstTurn = p.turnsInPlay ? 0 : turnOf(p, s.rotation);
    int lastTurn = p.turnsInPlay ? stepsPerTurn(p) - 1 : firstTurn;
    Sprite first = s;
    // Seed and moment are set to 0 so that sprites differing just in those share one record of
    // being prepared.
    first.seed = 0;
    Key look = keyOf(first, p, firstTurn, 0);
    if (std::find(preparedLooks_.begin(), preparedLooks_.end(), look) != preparedLooks_.end())
        return true;
    std::size_t before = made_;
    Sprite variant = s;
    for (int v = 0; v < std::max(1, p.variants); ++v) {
        // Using the variant's number as the seed makes keyOf's remainder return that same number.
        variant.seed = std::uint64_t(v);
        for (int turn = firstTurn; turn <= lastTurn; ++turn) {
            for (int moment = 0; moment < moments; ++moment) {
                // The last moment of a picture gone after its age is never shown.
                if (p.goneAfterAge && float(moment) * kFrame >= p.agePeriod) continue;
                Entry* e = find(keyOf(variant, p, turn, moment), variant);
                if (!e) return true;
                e->prepared = true;
                e->lastUsed = frame_;
                // The deadline is looked at after a picture has been made in this call, so an
                // unfinished call makes progress even if its deadline had already passed. The next
                // call runs the loops from the start, and pictures kept earlier cost it a look-up
                // each.
                if (made_ != before && SDL_GetPerformanceCounter() > deadline) {
                    made += made_ - before;
                    // Making ahead is not drawing: the count of pictures made in a frame is
                    // about what the frame had to draw.
                    made_ = before;
                    return false;
                }
            }
        }
    }
    made += made_ - before;
    made_ = before;
    // Recorded once all the loops are through, so an interrupted sprite is taken up again.
    preparedLooks_.push_back(look);
    return true;
}

void PictureCache::releasePrepared() {
    for (auto& [key, e] : entries_) e.prepared = false;
    preparedLooks_.clear();
    // Nothing to let go before the first scene's first frame.
    dropUnused_ = !entries_.empty();
}

void PictureCache::keepPreparedOnly(std::span<const Sprite> kept) {
    auto stays = [&](std::uint64_t picture, std::uint32_t color) {
        return std::any_of(kept.begin(), kept.end(), [&](const Sprite& s) {
            return s.picture.index == picture && pack(s.color) == color;
        });
    };
    for (auto& [key, e] : entries_) {
        if (e.prepared && !stays(key.picture, key.color)) e.prepared = false;
    }
    std::erase_if(preparedLooks_, [&](const Key& k) { return !stays(k.picture, k.color); });
}

std::size_t PictureCache::keptBytes() const {
    std::size_t n = 0;
    for (const auto& [key, e] : entries_)
        n += e.texture ? std::size_t(e.width) * std::size_t(e.height) * 4 : e.blend.bytes();
    return n;
}

PictureCache::Entry PictureCache::make(const Key& key, const Sprite& s, float rotation, float age,
                                       double time) {
    PictureKeeping p = pictures_.book().keeping(s.picture);
    float w = float(key.width), h = float(key.height);
    Vec2 x = rotateVector({w, 0}, rotation), y = rotateVector({0, h}, rotation);
    // The box of the turned picture, grown by the reach of its glow.
    int tw = int(std::ceil((std::fabs(x.x) + std::fabs(y.x)) * p.reach)) + 2;
    int th = int(std::ceil((std::fabs(x.y) + std::fabs(y.y)) * p.reach)) + 2;
    SDL_Texture* drawn =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, tw, th);
    if (!drawn) return {};
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, drawn);
    // The picture's layers overwrite each other (see the canvas), so the texture keeps straight
    // alpha; the clear colour is the picture's own so edges fade to its hue, not to black.
    Rgba c = toRgba(s.color);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 0);
    SDL_RenderClear(renderer_);
    // The centre sits on a pixel corner, as the screen position is rounded to one.
    Placement at{{float(tw / 2), float(th / 2)}, {x.x, -x.y}, {y.x, -y.y}};
    PictureStyle style{canvas_, at, s.color, age, time, key.variant, false};
    pictures_.paint(style, s.picture);
    canvas_.flush();
    Entry e = trim(drawn, tw, th);
    SDL_SetRenderTarget(renderer_, previous);
    SDL_DestroyTexture(drawn);
    // The read-back buffer is kept for the next picture unless a large one (the tutorial's
    // panel) grew it: that would stay resident for the rest of the run.
    constexpr std::size_t kKeptScratch = 64 * 1024;
    if (pixels_.capacity() > kKeptScratch) std::vector<std::uint32_t>().swap(pixels_);
    e.picture = s.picture;
    e.color = s.color;
    return e;
}

PictureCache::Entry PictureCache::trim(SDL_Texture* drawn, int w, int h) {
    pixels_.resize(std::size_t(w) * std::size_t(h));
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels_.data(), w * 4) !=
        0)
        return {};
    // The faintest edge of a glow adds nothing a player sees but costs a blend a pixel.
    constexpr std::uint32_t kVisible = 6;
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* row = pixels_.data() + std::size_t(y) * w;
        for (int x = 0; x < w; ++x) {
            if ((row[x] >> 24) < kVisible) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    Entry e;
    // Nothing visible: one pixel is kept, so that width and height stay at least 1, as a texture
    // needs.
    if (right < left) {
        left = top = 0;
        right = bottom = 0;
    }
    e.width = right - left + 1;
    e.height = bottom - top + 1;
    // Measured from w / 2, the point make centres the picture on: in a target 59 wide, a first
    // visible column of 5 gives 5 - 29 = -24.
    e.left = left - w / 2;
    e.top = top - h / 2;
    // Points into the untrimmed rows, so whoever reads from here steps by the full w and not by
    // the trimmed width.
    const std::uint32_t* kept = pixels_.data() + std::size_t(top) * w + left;
    if (direct_) {
        e.blend = BlendPicture(kept, w, e.width, e.height);
        return e;
    }
    e.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                  e.width, e.height);
    if (!e.texture) return e;
    SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
    SDL_UpdateTexture(e.texture, nullptr, kept, w * 4);
    e.core = opaqueCore(kept, w, e.width, e.height);
    return e;
}

void PictureCache::endFrame() {
    lastCopied_ = copiedPixels_;
    lastMade_ = made_;
    lastOpaque_ = opaque_;
    copiedPixels_ = made_ = opaque_ = 0;
    if (dropUnused_) {
        // The first frame of a new scene: what the old one kept and this one did not draw goes
        // now rather than in five seconds, before the new scene's own pictures are made.
        dropUnused_ = false;
        if (evictUsedBefore(frame_) > 0) releaseFreedMemory();
    }
    ++frame_;
    if (frame_ <= kEvictAfterFrames || frame_ % kEvictScanEvery != 0) return;
    // In play only pictures no object shows any more go (kept pictures stay with their scene),
    // so this gives memory back seldom.
    if (evictUsedBefore(frame_ - kEvictAfterFrames) > 0) releaseFreedMemory();
}

std::size_t PictureCache::evictUsedBefore(std::uint64_t frame) {
    std::size_t evicted = 0;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (!it->second.prepared && it->second.lastUsed < frame) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = entries_.erase(it);
            ++evicted;
        } else {
            ++it;
        }
    }
    return evicted;
}

void PictureCache::releaseFreedMemory() {
#if defined(__GLIBC__)
    // The pictures are many blocks of tens of kilobytes, below the size glibc gives back by
    // itself; without this the old scene's pixels stay resident as free heap.
    malloc_trim(0);
#endif
}

}  // namespace qv::sdl
