#include "platform/sdl/window/frame_painter.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "platform/scene.hpp"
#include "platform/sdl/text/text_renderer.hpp"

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
    if (scene == preparedScene_ && scene->objects().size() == preparedObjects_) return;
    if (scene != preparedScene_) {
        cache_->releasePrepared();
        preparedCount_ = 0;
    }
    preparedScene_ = scene;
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
    int w = 0, h = 0, logicalW = 0, logicalH = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    SDL_RenderGetLogicalSize(renderer_, &logicalW, &logicalH);
    SDL_Rect view{};
    SDL_RenderGetViewport(renderer_, &view);
    float scaleX = 1, scaleY = 1;
    SDL_RenderGetScale(renderer_, &scaleX, &scaleY);
    // Only a backdrop under everything, drawn at the output's own size and place (no scaling,
    // no viewport, no clip), can be kept: the boxes drawn are then output pixels.
    bool plain = SDL_GetRenderTarget(renderer_) == nullptr && logicalW == 0 && view.x == 0 &&
                 view.y == 0 && view.w == w && view.h == h && scaleX == 1 && scaleY == 1 &&
                 !SDL_RenderIsClipEnabled(renderer_);
    if (!book.isBackdrop(sprite.picture) || !plain || w != engine.screen().width ||
        h != engine.screen().height)
        return kept_ = false;
    Rgba c = toRgba(sprite.color);
    std::uint32_t color =
        (std::uint32_t(c.r) << 24) | (std::uint32_t(c.g) << 16) | (std::uint32_t(c.b) << 8) | c.a;
    full_ = !kept_ || lastDamage_.all() || keptScene_ != engine.scene() || keptColor_ != color ||
            keptWidth_ != w || keptHeight_ != h;
    keptScene_ = engine.scene();
    keptColor_ = color;
    keptWidth_ = w;
    keptHeight_ = h;
    kept_ = true;
    // The base itself is not drawing over the backdrop: it goes to no damage region.
    canvas_.flush();
    geometry_.setDamage(nullptr);
    const Camera& camera = first.scene().mainCamera();
    if (full_)
        book.paintBackdropBase(canvas_, camera, sprite.color, {});
    else if (!lastDamage_.rects().empty())
        book.paintBackdropBase(canvas_, camera, sprite.color, lastDamage_.rects());
    canvas_.flush();
    return true;
}

void FramePainter::draw(Engine& engine) {
    collect(engine);
    // The pictures of the scene are made from its second frame on, so its first one (the
    // game's first of all) is up without waiting for them.
    if (!aheadFresh_) makeAhead();
    aheadFresh_ = false;
    prepare(engine);
    canvas_.resetCounters();
    stats_.spritesDrawn = 0;
    ages_.beginFrame();
    labels_.setScreenHeight(engine.screen().height);

    std::swap(damage_, lastDamage_);
    damage_.reset(engine.screen().width, engine.screen().height);
    restored_ = restoreBackdrop(engine);
    PictureBook& book = pictures_.book();
    bool covered = std::any_of(sprites_.begin(), sprites_.end(), [&](const Item& i) {
        return book.isBackdrop(i.object->sprite()->picture);
    });
    if (!restored_ && (options_.alwaysClear || !covered)) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    geometry_.setDamage(&damage_);
    labels_.setDamage(&damage_);
    for (const Item& i : sprites_) drawSprite(*i.object, engine);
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
    if (cache_) cache_->endFrame();

    // Only part of the output changed when this frame was built on the last one.
    partial_ = restored_ && !full_;
    if (damage_.all()) kept_ = false;

    stats_.sprites = sprites_.size();
    stats_.images = images_.size();
    stats_.labels = std::size_t(std::count_if(overlays_.begin(), overlays_.end(),
                                              [](const Item& i) { return i.kind == Label; }));
    stats_.widgets = overlays_.size() - stats_.labels;
    stats_.triangles = canvas_.triangleCount();
}

std::span<const PixelRect> FramePainter::changedRects() {
    // Everything after a full paint, else the boxes drawn over in this frame or the last
    // (where the backdrop came back).
    changed_.clear();
    if (!partial_ || damage_.all()) return changed_;
    DamageRegion::coverTiles(lastDamage_, damage_, changed_, tiles_);
    if (changed_.empty()) changed_.push_back({0, 0, 1, 1});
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

void FramePainter::drawSprite(GameObject& o, Engine& engine) {
    SpriteRenderer& s = *o.sprite();
    const Camera& camera = o.scene().mainCamera();
    if (pictures_.book().isBackdrop(s.picture)) {
        canvas_.flush();
        // The first sprite of a kept output only adds the backdrop's detail to its base.
        if (restored_ && &o == sprites_.front().object)
            pictures_.book().paintBackdropDetail(canvas_, camera, o.transform(), s.color,
                                                 engine.time());
        else
            pictures_.book().paintBackdrop(canvas_, camera, o.transform(), s.color, engine.time());
        return;
    }
    // Pools park their idle objects off the screen; their glow reaches at most this far past
    // the picture's box.
    constexpr float kGlowReach = 1.8f;
    Vec2 half = s.boundsSize(), at = s.boundsCenter();
    half = {half.x * 0.5f * kGlowReach, half.y * 0.5f * kGlowReach};
    if (std::fabs(at.x - camera.position.x) > camera.halfWidth() + half.x ||
        std::fabs(at.y - camera.position.y) > camera.halfHeight() + half.y)
        return;
    ++stats_.spritesDrawn;
    float age = ages_.age(o, engine.time());
    if (cache_) {
        canvas_.flush();
        PixelRect drawn;
        if (cache_->draw(cacheSprite(o, engine, age), &drawn)) {
            damage_.add(drawn);
            return;
        }
    }
    PictureStyle style{canvas_,          placePicture(camera, o.transform(), s.size()),
                       s.color,          age,
                       engine.time(),    o.creationIndex(),
                       options_.richGlow};
    pictures_.paint(style, s.picture);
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
