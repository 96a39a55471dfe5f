#include "platform/sdl/window/frame_painter.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "platform/scene.hpp"
#include "platform/sdl/text/text_renderer.hpp"
#include "platform/sdl/window/surface_blend.hpp"

namespace qv::sdl {

namespace {

enum OverlayKind { Label, DropdownBox, Field };

bool before(const auto& a, const auto& b) {
    return a.order != b.order ? a.order < b.order : a.creation < b.creation;
}

}  // namespace

FramePainter::FramePainter(SDL_Renderer* renderer, TextRenderer& text, Log& log,
                           PictureBook& pictures, FramePainterOptions options)
    : renderer_(renderer),
      text_(text),
      options_(options),
      geometry_(renderer),
      canvas_(geometry_),
      pictures_(log, pictures),
      labels_(renderer, text),
      widgets_(renderer, canvas_, labels_) {
    if (options_.cachePictures) cache_ = std::make_unique<PictureCache>(renderer, pictures_);
    sprites_.reserve(1024);
    ahead_.reserve(1024);
    images_.reserve(64);
    overlays_.reserve(256);
}

void FramePainter::hook(void* context, Engine& engine) {
    static_cast<FramePainter*>(context)->draw(engine);
}

void FramePainter::collect(Engine& engine) {
    sprites_.clear();
    images_.clear();
    overlays_.clear();
    Scene* scene = engine.scene();
    if (!scene) return;
    for (const auto& holder : scene->objects()) {
        GameObject& o = *holder;
        if (o.destroyed() || !o.activeSelf()) continue;
        std::uint64_t n = o.creationIndex();
        if (SpriteRenderer* s = o.sprite(); s && s->enabled())
            sprites_.push_back({s->sortingOrder, n, &o, 0});
        if (Image* i = o.image(); i && i->enabled() && i->color.a > 0)
            images_.push_back({i->sortingOrder, n, &o, 0});
        if (TextLabel* t = o.text(); t && t->enabled() && !t->text.empty())
            overlays_.push_back({t->sortingOrder, n, &o, Label});
        if (Dropdown* d = o.dropdown()) overlays_.push_back({d->sortingOrder, n, &o, DropdownBox});
        if (InputField* f = o.inputField(); f && f->enabled())
            overlays_.push_back({f->sortingOrder, n, &o, Field});
    }
    std::sort(sprites_.begin(), sprites_.end(), before<Item, Item>);
    std::sort(images_.begin(), images_.end(), before<Item, Item>);
    std::sort(overlays_.begin(), overlays_.end(), before<Item, Item>);
}

void FramePainter::prepare(Engine& engine) {
    Scene* scene = engine.scene();
    if (!cache_ || !scene) return;
    std::uint64_t load = engine.sceneLoadCount();
    if (load == preparedLoad_ && scene->objects().size() == preparedObjects_) return;
    const bool sameScene = load == preparedLoad_;
    if (!sameScene) {
        cache_->releasePrepared();
        preparedCount_ = 0;
    }
    preparedLoad_ = load;
    preparedObjects_ = scene->objects().size();
    PictureBook& book = pictures_.book();
    // Parked and inactive objects too: the pools' shapes, bullets and bursts show later.
    ahead_.clear();
    for (const auto& holder : scene->objects()) {
        GameObject& o = *holder;
        SpriteRenderer* s = o.sprite();
        if (o.destroyed() || !s || book.isBackdrop(s->picture)) continue;
        if (ahead_.size() < ahead_.capacity()) ahead_.push_back(cacheSprite(o, engine, 0));
    }
    // The scene lost objects: pictures no object left shows are kept no longer than any other
    // (a list cut short by its room says nothing of what is left).
    bool whole = ahead_.size() < ahead_.capacity();
    if (sameScene && whole) cache_->keepPreparedOnly(ahead_);
    // Made from the back: the scene's first objects first.
    std::reverse(ahead_.begin(), ahead_.end());
    aheadFresh_ = true;
}

void FramePainter::makeAhead() {
    if (!cache_ || ahead_.empty()) return;
    // Three milliseconds a frame: a tenth of a 60 Hz frame's time on the slowest machines
    // the software renderer keeps up on, and the scene's pictures are made within a second
    // or two, before play gets busy.
    std::uint64_t deadline = SDL_GetPerformanceCounter() + SDL_GetPerformanceFrequency() * 3 / 1000;
    while (!ahead_.empty()) {
        if (!cache_->prepare(ahead_.back(), deadline, preparedCount_)) return;
        ahead_.pop_back();
    }
}

bool FramePainter::restoreBackdrop(Engine& engine) {
    full_ = true;
    if (!options_.keepBackdrop || options_.alwaysClear || sprites_.empty() || !engine.scene())
        return kept_ = false;
    GameObject& first = *sprites_.front().object;
    SpriteRenderer& sprite = *first.sprite();
    PictureBook& book = pictures_.book();
    // Only a backdrop under everything, drawn into a view of the engine's screen (at the
    // output's own scale, or a logical size of it stretched to the window) with no clip, can
    // be kept: the boxes drawn are then the view's output pixels, and the view's place in the
    // output is where they are presented.
    ViewScale scale;
    std::optional<PixelRect> view = outputView(renderer_, scale);
    int logicalW = 0, logicalH = 0;
    SDL_RenderGetLogicalSize(renderer_, &logicalW, &logicalH);
    bool fits =
        view &&
        (scale.stretched() ? logicalW == engine.screen().width && logicalH == engine.screen().height
                           : view->w == engine.screen().width && view->h == engine.screen().height);
    if (!book.isBackdrop(sprite.picture) || !fits) return kept_ = false;
    int w = view->w, h = view->h;
    Rgba c = toRgba(sprite.color);
    std::uint32_t color =
        (std::uint32_t(c.r) << 24) | (std::uint32_t(c.g) << 16) | (std::uint32_t(c.b) << 8) | c.a;
    // A new scene repaints all of it: it may take the old one's place in memory, so it is told
    // apart by its load's number.
    full_ = !kept_ || lastDamage_.all() || keptLoad_ != engine.sceneLoadCount() ||
            keptColor_ != color || keptWidth_ != w || keptHeight_ != h || keptX_ != view->x ||
            keptY_ != view->y;
    keptLoad_ = engine.sceneLoadCount();
    keptColor_ = color;
    keptWidth_ = w;
    keptHeight_ = h;
    keptX_ = view->x;
    keptY_ = view->y;
    kept_ = true;
    // The bars beside a letterboxed view keep their black between frames as the view keeps
    // its sky: cleared whenever the view is painted in full (SDL clears the whole output).
    if (full_ && barsShow()) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    // The base itself is not drawing over the backdrop: it goes to no damage region.
    canvas_.flush();
    geometry_.setDamage(nullptr);
    if (drawChangedTiles(engine, first)) return true;
    const Camera& camera = first.scene().mainCamera();
    if (full_) {
        paintBase(camera, sprite.color, {});
    } else if (lastLayered_) {
        // The last frame drew only its changed tiles: what it left standing (pictures and
        // stars that did not change) is not in its boxes.
        restoreUnder_.assign(lastDamage_.rects().begin(), lastDamage_.rects().end());
        for (const Look& l : lastLooks_)
            if (l.look.entry) restoreUnder_.push_back(l.look.box);
        for (const SdlGeometry::Fill& f : lastStars_) restoreUnder_.push_back(f.rect);
        if (!restoreUnder_.empty()) paintBase(camera, sprite.color, restoreUnder_);
    } else if (!lastDamage_.rects().empty()) {
        paintBase(camera, sprite.color, lastDamage_.rects());
    }
    canvas_.flush();
    return true;
}

void FramePainter::draw(Engine& engine) {
    // Before any picture is made this frame, in the form the drawing needs now.
    if (cache_) cache_->beginFrame();
    collect(engine);
    // The pictures of the scene are made from its second frame on, so its first one (the
    // game's first of all) is up without waiting for them.
    if (!aheadFresh_) makeAhead();
    aheadFresh_ = false;
    prepare(engine);
    canvas_.resetCounters();
    stats_.spritesDrawn = 0;
    stats_.changedTilesOnly = false;
    ages_.beginFrame();
    labels_.setScreenHeight(engine.screen().height);

    std::swap(damage_, lastDamage_);
    // What is drawn is noted in the view's output pixels: where the view stretches a logical
    // size, those of the stretched drawing.
    ViewScale scale;
    std::optional<PixelRect> view = outputView(renderer_, scale);
    stretched_ = view && scale.stretched();
    if (stretched_) {
        damage_.reset(view->w, view->h);
        damage_.setBoundsScale(scale.x, scale.y);
    } else {
        damage_.reset(engine.screen().width, engine.screen().height);
        damage_.setBoundsScale(1, 1);
    }
    lastLayered_ = layered_;
    lastLooked_ = looked_;
    layered_ = agesKnown_ = looked_ = false;
    std::swap(looks_, lastLooks_);
    std::swap(stars_, lastStars_);
    looks_.clear();
    stars_.clear();
    restored_ = restoreBackdrop(engine);
    PictureBook& book = pictures_.book();
    bool covered = std::any_of(sprites_.begin(), sprites_.end(), [&](const Item& i) {
        return book.isBackdrop(i.object->sprite()->picture);
    });
    if (!restored_ && (options_.alwaysClear || !covered || barsShow())) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    geometry_.setDamage(&damage_);
    labels_.setDamage(&damage_);
    if (!layered_)
        for (std::size_t i = 0; i < sprites_.size(); ++i)
            drawSprite(*sprites_[i].object, engine, i);
    for (const Item& i : images_) drawImage(*i.object, engine);
    canvas_.flush();
    if (engine.scene()) {
        const Camera& camera = engine.scene()->mainCamera();
        const Dropdown* open = nullptr;
        for (const Item& i : overlays_) {
            GameObject& o = *i.object;
            switch (i.kind) {
                case Label:
                    labels_.drawLabel(*o.text(), camera, options_.labelShadows);
                    break;
                case DropdownBox:
                    widgets_.paintDropdown(*o.dropdown(), camera);
                    if (o.dropdown()->expanded()) open = o.dropdown();
                    break;
                case Field:
                    widgets_.paintInputField(*o.inputField(), camera, engine.time());
                    break;
            }
        }
        if (open) widgets_.paintDropdownRows(*open, camera);
        canvas_.flush();
    }
    geometry_.setDamage(nullptr);
    labels_.setDamage(nullptr);
    text_.endFrame();
    labels_.endFrame();
    if (cache_) cache_->endFrame();

    // Only part of the output changed when this frame was built on the last one.
    partial_ = restored_ && !full_;
    if (damage_.all()) kept_ = false;
    if (!kept_) layered_ = false;

    stats_.sprites = sprites_.size();
    stats_.images = images_.size();
    stats_.labels = std::size_t(std::count_if(overlays_.begin(), overlays_.end(),
                                              [](const Item& i) { return i.kind == Label; }));
    stats_.widgets = overlays_.size() - stats_.labels;
    stats_.triangles = canvas_.triangleCount();
}

bool FramePainter::barsShow() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    SDL_Rect view{};
    SDL_RenderGetViewport(renderer_, &view);
    float scaleX = 1, scaleY = 1;
    SDL_RenderGetScale(renderer_, &scaleX, &scaleY);
    // The viewport is in the renderer's (scaled) units.
    float x = float(view.x) * scaleX, y = float(view.y) * scaleY;
    float right = x + float(view.w) * scaleX, bottom = y + float(view.h) * scaleY;
    return x > 0.5f || y > 0.5f || right < float(w) - 0.5f || bottom < float(h) - 0.5f;
}

std::span<const PixelRect> FramePainter::changedRects() {
    // Everything after a full paint, else the boxes drawn over in this frame or the last
    // (where the backdrop came back).
    changed_.clear();
    if (!partial_ || damage_.all()) return changed_;
    DamageRegion::coverTiles(lastDamage_, damage_, changed_, tiles_);
    if (changed_.empty()) changed_.push_back({0, 0, 1, 1});
    // The boxes are the view's; the output has them where the view lies in it.
    for (PixelRect& r : changed_) {
        r.x += keptX_;
        r.y += keptY_;
    }
    return changed_;
}

PictureCache::Sprite FramePainter::cacheSprite(GameObject& o, Engine& engine, float age) const {
    SpriteRenderer& s = *o.sprite();
    const Camera& camera = o.scene().mainCamera();
    float ppu = pixelsPerUnit(camera);
    Vec3 scale = o.transform().localScale();
    return PictureCache::Sprite{
        s.picture,
        toPixels(camera, o.transform().position()),
        {std::fabs(s.size().x * scale.x) * ppu, std::fabs(s.size().y * scale.y) * ppu},
        o.transform().rotation(),
        s.color,
        age,
        engine.time(),
        o.creationIndex()};
}

bool FramePainter::onScreen(GameObject& o) const {
    SpriteRenderer& s = *o.sprite();
    const Camera& camera = o.scene().mainCamera();
    // Pools park their idle objects off the screen; their glow reaches at most this far past
    // the picture's box.
    constexpr float kGlowReach = 1.8f;
    Vec2 half = s.boundsSize(), at = s.boundsCenter();
    half = {half.x * 0.5f * kGlowReach, half.y * 0.5f * kGlowReach};
    return std::fabs(at.x - camera.position.x) <= camera.halfWidth() + half.x &&
           std::fabs(at.y - camera.position.y) <= camera.halfHeight() + half.y;
}

void FramePainter::drawSprite(GameObject& o, Engine& engine, std::size_t index) {
    SpriteRenderer& s = *o.sprite();
    const Camera& camera = o.scene().mainCamera();
    if (pictures_.book().isBackdrop(s.picture)) {
        canvas_.flush();
        // The first sprite of a kept output only adds the backdrop's detail to its base
        // (the stars found for this frame already, when they were).
        if (restored_ && &o == sprites_.front().object && looked_)
            replayStars();
        else if (restored_ && &o == sprites_.front().object)
            pictures_.book().paintBackdropDetail(canvas_, camera, o.transform(), s.color,
                                                 engine.time());
        else {
            paintBase(camera, s.color, {});
            pictures_.book().paintBackdropDetail(canvas_, camera, o.transform(), s.color,
                                                 engine.time());
        }
        return;
    }
    if (!onScreen(o)) return;
    ++stats_.spritesDrawn;
    // An object's age is found once a frame (finding it again would start it anew).
    float age = agesKnown_ ? ages_of_[index] : ages_.age(o, engine.time());
    if (cache_) {
        canvas_.flush();
        PixelRect drawn;
        if (cache_->draw(cacheSprite(o, engine, age), &drawn)) {
            damage_.add(drawn, true);
            return;
        }
    }
    PictureStyle style{canvas_,          placePicture(camera, o.transform(), s.size()),
                       s.color,          age,
                       engine.time(),    o.creationIndex(),
                       options_.richGlow};
    pictures_.paint(style, s.picture);
}

void FramePainter::paintBase(const Camera& camera, Color color, std::span<const PixelRect> only) {
    PictureBook& book = pictures_.book();
    float scaleX = 1, scaleY = 1;
    SDL_RenderGetScale(renderer_, &scaleX, &scaleY);
    if (scaleX == 1 && scaleY == 1) {
        book.paintBackdropBase(canvas_, camera, color, only);
        return;
    }
    // Stretched, the boxes are the view's output pixels, not the drawing's units: the base is
    // painted whole and lands only inside them, its bands edge to edge.
    canvas_.flush();
    geometry_.setBaseOnly(only, true);
    book.paintBackdropBase(canvas_, camera, color, {});
    canvas_.flush();
    geometry_.setBaseOnly({}, false);
}

void FramePainter::replayStars() {
    for (std::size_t from = 0; from < stars_.size();) {
        std::size_t to = from;
        pieces_.clear();
        for (; to < stars_.size() &&
               std::memcmp(&stars_[to].color, &stars_[from].color, sizeof(Rgba)) == 0;
             ++to)
            pieces_.push_back(stars_[to].rect);
        geometry_.fillViewRects(pieces_, stars_[from].color);
        from = to;
    }
}

bool FramePainter::drawChangedTiles(Engine& engine, GameObject& backdrop) {
    if (!cache_ || !cache_->canCopyLooks()) return false;
    // Where this way lost frame after frame (the sky scrolls in play) it rests for a while
    // rather than find every look only to decide against itself. A full paint ends the rest.
    if (full_) tilesRestFor_ = 0;
    if (tilesRestFor_ > 0) {
        --tilesRestFor_;
        return false;
    }
    PictureBook& book = pictures_.book();
    for (std::size_t i = 1; i < sprites_.size(); ++i)
        if (book.isBackdrop(sprites_[i].object->sprite()->picture)) return false;
    // The stars' boxes, noted without drawing them.
    SpriteRenderer& sky = *backdrop.sprite();
    const Camera& camera = backdrop.scene().mainCamera();
    geometry_.record(&stars_);
    book.paintBackdropDetail(canvas_, camera, backdrop.transform(), sky.color, engine.time());
    canvas_.flush();
    geometry_.record(nullptr);
    if (geometry_.recordedTriangles()) return false;
    // Each sprite's look; its age is kept for drawing it the usual way if one cannot be had.
    ages_of_.assign(sprites_.size(), 0.0f);
    agesKnown_ = true;
    bool all = true;
    for (std::size_t i = 1; i < sprites_.size(); ++i) {
        GameObject& o = *sprites_[i].object;
        if (!onScreen(o)) continue;
        ages_of_[i] = ages_.age(o, engine.time());
        PictureCache::Look look;
        if (!cache_->look(cacheSprite(o, engine, ages_of_[i]), look)) all = false;
        looks_.push_back({sprites_[i].order, sprites_[i].creation, look});
    }
    if (!all) return false;
    looked_ = true;
    findChangedTiles();
    // Drawing only the changed tiles pays where most of the pictures stay still; where the
    // stars scroll, nearly every tile changes and restoring only the boxes drawn costs less.
    // Estimated in pixels filled, a blended one counted as four.
    constexpr std::size_t kBlend = 4;
    auto area = [](const PixelRect& r) { return std::size_t(r.w) * std::size_t(r.h); };
    std::size_t boxes = 0, tiles = 0;
    // The boxes the usual way restores and draws again: what is not compared, the stars,
    // and the pictures (blended whole).
    for (std::size_t i = 0; i < lastDamage_.rects().size(); ++i)
        if (!lastDamage_.tracked(i)) boxes += area(lastDamage_.rects()[i]);
    for (const SdlGeometry::Fill& f : lastStars_) boxes += area(f.rect);
    for (const Look& l : looks_) {
        if (!l.look.entry) continue;
        const PixelRect& b = l.look.box;
        boxes += kBlend * area(b);
        for (const PixelRect& d : dirty_) {
            int w = std::min(b.x + b.w, d.x + d.w) - std::max(b.x, d.x);
            int h = std::min(b.y + b.h, d.y + d.h) - std::max(b.y, d.y);
            if (w > 0 && h > 0) tiles += kBlend * std::size_t(w) * std::size_t(h);
        }
    }
    for (const PixelRect& d : dirty_) tiles += area(d);
    if (!full_ && tiles >= boxes) {
        // A frame with no last looks to compare with loses anyway: it does not count, so after
        // a rest the second frame is the one that decides.
        constexpr int kLossesBeforeRest = 4, kRestFrames = 30;
        if (lastLooked_ && ++tilesLost_ >= kLossesBeforeRest) {
            tilesLost_ = 0;
            tilesRestFor_ = kRestFrames;
        }
        return false;
    }
    tilesLost_ = 0;
    // The sky in the changed tiles, then the stars and every picture there, in their order.
    // (An empty list would paint all of the sky.)
    if (!dirty_.empty()) paintBase(camera, sky.color, dirty_);
    canvas_.flush();
    std::size_t from = 0;
    while (from < stars_.size()) {
        std::size_t to = from;
        Rgba c = stars_[from].color;
        pieces_.clear();
        for (; to < stars_.size() && std::memcmp(&stars_[to].color, &c, sizeof c) == 0; ++to) {
            const PixelRect& r = stars_[to].rect;
            for (const PixelRect& d : dirty_) {
                int x0 = std::max(r.x, d.x), y0 = std::max(r.y, d.y);
                int x1 = std::min(r.x + r.w, d.x + d.w), y1 = std::min(r.y + r.h, d.y + d.h);
                if (x0 < x1 && y0 < y1) pieces_.push_back({x0, y0, x1 - x0, y1 - y0});
            }
        }
        if (!pieces_.empty()) geometry_.fillViewRects(pieces_, c);
        from = to;
    }
    canvas_.flush();
    pieces_.clear();
    for (const Look& l : looks_) {
        ++stats_.spritesDrawn;
        cache_->copyLook(l.look, dirty_, pieces_);
    }
    // What was drawn again goes to the screen; being compared frame to frame, none of it
    // needs drawing again next frame unless it changes.
    for (const PixelRect& d : dirty_) damage_.add(d, true);
    layered_ = true;
    stats_.changedTilesOnly = !full_;
    return true;
}

void FramePainter::findChangedTiles() {
    // Finer than the tiles presented: a twinkling star costs a 32-pixel square of pictures
    // drawn again (64 measured slower, 16 no faster than 32).
    constexpr int kTile = 32;
    int width = keptWidth_, height = keptHeight_;
    int columns = (width + kTile - 1) / kTile, rows = (height + kTile - 1) / kTile;
    // Everything after a full paint, or when the last frame left no looks to compare with.
    bool everything = full_ || !lastLooked_;
    dirtyTiles_.assign(std::size_t(columns) * std::size_t(rows), everything ? 1 : 0);
    auto mark = [&](const PixelRect& r) {
        int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
        int x1 = std::min(r.x + r.w, width), y1 = std::min(r.y + r.h, height);
        if (x0 >= x1 || y0 >= y1) return;
        for (int row = y0 / kTile; row <= (y1 - 1) / kTile; ++row)
            std::fill_n(dirtyTiles_.begin() + row * columns + x0 / kTile,
                        (x1 - 1) / kTile - x0 / kTile + 1, 1);
    };
    if (!everything) {
        // Whatever is not compared frame to frame (labels, triangles, the window's signs).
        for (std::size_t i = 0; i < lastDamage_.rects().size(); ++i)
            if (!lastDamage_.tracked(i)) mark(lastDamage_.rects()[i]);
        // Stars: the same box in the same colour at the same place in the list is unchanged.
        std::size_t n = std::max(stars_.size(), lastStars_.size());
        for (std::size_t i = 0; i < n; ++i) {
            const SdlGeometry::Fill* a = i < stars_.size() ? &stars_[i] : nullptr;
            const SdlGeometry::Fill* b = i < lastStars_.size() ? &lastStars_[i] : nullptr;
            if (a && b && std::memcmp(a, b, sizeof *a) == 0) continue;
            if (a) mark(a->rect);
            if (b) mark(b->rect);
        }
        // Pictures, matched by their sprite (both lists are in drawing order).
        auto before = [](const Look& x, const Look& y) {
            return x.order != y.order ? x.order < y.order : x.creation < y.creation;
        };
        std::size_t i = 0, j = 0;
        while (i < looks_.size() || j < lastLooks_.size()) {
            if (j == lastLooks_.size() || (i < looks_.size() && before(looks_[i], lastLooks_[j]))) {
                if (looks_[i].look.entry) mark(looks_[i].look.box);
                ++i;
            } else if (i == looks_.size() || before(lastLooks_[j], looks_[i])) {
                if (lastLooks_[j].look.entry) mark(lastLooks_[j].look.box);
                ++j;
            } else {
                if (!(looks_[i].look == lastLooks_[j].look)) {
                    if (looks_[i].look.entry) mark(looks_[i].look.box);
                    if (lastLooks_[j].look.entry) mark(lastLooks_[j].look.box);
                }
                ++i;
                ++j;
            }
        }
    }
    dirty_.clear();
    for (int row = 0; row < rows; ++row) {
        for (int c = 0; c < columns;) {
            if (!dirtyTiles_[std::size_t(row * columns + c)]) {
                ++c;
                continue;
            }
            int start = c;
            while (c < columns && dirtyTiles_[std::size_t(row * columns + c)]) ++c;
            int x = start * kTile, y = row * kTile;
            dirty_.push_back(
                {x, y, std::min(c * kTile, width) - x, std::min(y + kTile, height) - y});
        }
    }
}

void FramePainter::drawImage(GameObject& o, Engine& engine) {
    Image& image = *o.image();
    if (image.fullScreen) {
        canvas_.flush();
        damage_.addAll();
        Rgba c = toRgba(image.color);
        SDL_SetRenderDrawBlendMode(renderer_,
                                   c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        SDL_RenderFillRect(renderer_, nullptr);
        return;
    }
    Placement at = placePicture(o.scene().mainCamera(), o.transform(), image.size);
    Rgba c = toRgba(image.color);
    canvas_.quad(at.at(-0.5f, 0.5f), at.at(0.5f, 0.5f), at.at(0.5f, -0.5f), at.at(-0.5f, -0.5f), c);
}

}  // namespace qv::sdl
