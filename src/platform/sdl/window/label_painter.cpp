#include "platform/sdl/window/label_painter.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/camera.hpp"
#include "platform/draw/placement.hpp"
#include "platform/game_object.hpp"
#include "platform/sdl/text/text_renderer.hpp"
#include "platform/sdl/window/damage_region.hpp"
#include "platform/sdl/window/surface_blend.hpp"

namespace qv::sdl {

namespace {

std::uint8_t channel(float v) {
    return std::uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

// Text is rendered opaque and faded with the texture's alpha, so a label that fades in or out
// reuses one texture instead of drawing a new one each frame.
TextStyle styleOf(const TextLook& look, int pixelSize, Color color) {
    TextStyle s;
    s.fontName = look.fontName;
    s.pixelSize = pixelSize;
    s.r = channel(color.r);
    s.g = channel(color.g);
    s.b = channel(color.b);
    s.a = 255;
    s.rightToLeft = look.rightToLeft;
    return s;
}

}  // namespace

LabelPainter::LabelPainter(SDL_Renderer* renderer, TextRenderer& text)
    : renderer_(renderer), text_(text), kept_(renderer), numbers_(renderer, text) {
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

SDL_Surface* LabelPainter::directTarget(const SDL_FRect& d, SDL_Rect& at) const {
    if (!software_ || !blendDirectly_) return nullptr;
    // Characters put side by side are the whole label's pixels only where nothing stretches
    // the view: a scaled replay copies the clock as any other label.
    SDL_Surface* target = directBlendTarget(renderer_);
    if (!target) return nullptr;
    // The box SDL's software renderer copies to: the float box cut to whole pixels.
    at = {int(d.x), int(d.y), int(d.w), int(d.h)};
    if (at.w <= 0 || at.h <= 0 || at.x < 0 || at.y < 0) return nullptr;
    // A label cut by the screen's edge is left to SDL, which samples a cut stretch its own way.
    if (at.x + at.w > target->w || at.y + at.h > target->h) return nullptr;
    return target;
}

bool LabelPainter::blendDirectly(std::string_view text, const TextStyle& style,
                                 const RenderedText& r, std::uint8_t alpha, const SDL_FRect& d) {
    if (!software_ || !blendDirectly_) return false;
    ViewScale scale;
    SDL_Surface* target = directBlendTarget(renderer_, scale);
    if (!target) return false;
    // The box SDL's software renderer copies to: the float box (stretched by the view in
    // floating point) cut to whole pixels.
    SDL_Rect at{int(d.x * scale.x), int(d.y * scale.y), int(d.w * scale.x), int(d.h * scale.y)};
    if (at.w <= 0 || at.h <= 0) return false;
    int textureW = 0, textureH = 0;
    SDL_QueryTexture(r.texture, nullptr, nullptr, &textureW, &textureH);
    if (scale.stretched()) {
        // SDL stretches the text's texture straight to the box: the picture is kept at the
        // texture's own size and stretched here the same way, cut where SDL cuts it.
        key_.width = textureW;
        key_.height = textureH;
    } else {
        // A label cut by the screen's edge is left to SDL, which samples a cut stretch its
        // own way.
        if (at.x < 0 || at.y < 0 || at.x + at.w > target->w || at.y + at.h > target->h)
            return false;
        key_.width = at.w;
        key_.height = at.h;
    }
    key_.text.assign(text);
    key_.fontName.assign(style.fontName);
    key_.pixelSize = style.pixelSize;
    key_.colour = (std::uint32_t(style.r) << 24) | (std::uint32_t(style.g) << 16) |
                  (std::uint32_t(style.b) << 8) | style.a;
    key_.rightToLeft = style.rightToLeft;
    key_.alpha = alpha;
    const BlendPicture* picture = kept_.find(key_, r.texture);
    if (!picture) return false;
    if (scale.stretched()) {
        int ox = at.x + scale.viewX, oy = at.y + scale.viewY;
        bool leaves = ox < 0 || oy < 0 || ox + at.w > scale.outputW || oy + at.h > scale.outputH;
        const SDL_Rect view{0, 0, target->w, target->h};
        picture->blendStretched(*target, {0, 0, textureW, textureH}, at, view, leaves, view);
    } else {
        picture->blendOnto(*target, at.x, at.y, true);
    }
    ++blended_;
    return true;
}

const NumberPictures::Set* LabelPainter::numberPictures(std::string_view text, const TextLook& look,
                                                        const TextStyle& style, float stretchX,
                                                        float stretchY, float alpha) {
    if (!look.changingNumber || !software_ || !blendDirectly_ || !numbersFromCharacters_)
        return nullptr;
    // Drawn as it is: no dark copies under it, no fade, no stretch along its line, no limit
    // on its width.
    if (look.effect != TextEffect::Plain || look.shadow || look.maxWidth > 0 || stretchX != 1.0f ||
        channel(alpha) != 255)
        return nullptr;
    if (text.find_first_not_of(NumberPictures::kCharacters) != std::string_view::npos)
        return nullptr;
    // A view stretched to the window (a scaled replay) copies the clock as any other label.
    if (!directBlendTarget(renderer_)) return nullptr;
    return numbers_.find(style, stretchY);
}

bool LabelPainter::blendNumber(const NumberPictures::Set& pictures, std::string_view text,
                               const SDL_FRect& d) {
    SDL_Rect at;
    SDL_Surface* target = directTarget(d, at);
    if (!target) return false;
    pictures.blendOnto(text, *target, at.x, at.y);
    ++blended_;
    ++numbersBlended_;
    return true;
}

int LabelPainter::pixelSize(float pointSize) const {
    return std::max(4, int(std::lround(pointSize * float(screenHeight_) / 720.0f)));
}

namespace {
// Text is rasterised at the size of its larger stretch and squeezed along the other axis, so a
// scaled label stays sharp.
struct Stretch {
    float larger, x, y;
};
Stretch stretchOf(Vec2 scale) {
    float sx = std::fabs(scale.x), sy = std::fabs(scale.y);
    float m = std::max(sx, sy);
    if (m <= 0) return {0, 0, 0};
    return {m, sx / m, sy / m};
}
}  // namespace

std::string_view LabelPainter::shownText(std::string_view text, const TextLook& look, int pixelSize,
                                         float stretchX) {
    if (look.overflow != TextOverflow::Ellipsis || look.maxWidth <= 0 || stretchX <= 0) return text;
    // The cut is made in the pixels the text is rasterised at, before its stretch.
    int rasterWidth = int(std::floor(look.maxWidth / stretchX));
    return text_.fitWithEllipsis(text, styleOf(look, pixelSize, look.color), rasterWidth);
}

PixelBox LabelPainter::measure(std::string_view text, const TextLook& look) {
    Stretch st = stretchOf(look.scale);
    if (st.larger <= 0) return {};
    int px = pixelSize(look.pointSize * st.larger);
    text = shownText(text, look, px, st.x);
    RenderedText r = text_.render(renderer_, text, styleOf(look, px, look.color));
    return {0, 0, float(r.width) * st.x, float(r.height) * st.y};
}

PixelBox LabelPainter::draw(std::string_view text, const TextLook& look, Vec2 anchor,
                            TextAlign align) {
    float alpha = std::clamp(look.color.a, 0.0f, 1.0f);
    Stretch st = stretchOf(look.scale);
    lastInk_ = {};
    if (text.empty() || alpha <= 0 || st.larger <= 0) return {};
    int px = pixelSize(look.pointSize * st.larger);
    text = shownText(text, look, px, st.x);
    const TextStyle style = styleOf(look, px, look.color);
    // A number that changes as it shows is put together from its characters' pictures: its
    // size and ink come from them, and no texture of its text is made.
    RenderedText r;
    const NumberPictures::Set* number = numberPictures(text, look, style, st.x, st.y, alpha);
    if (!number || !number->measure(text, r)) {
        number = nullptr;
        r = text_.render(renderer_, text, style);
        if (!r.texture) return {};
    }
    float w = float(r.width) * st.x, h = float(r.height) * st.y;
    // Too wide for its place: drawn smaller, keeping its shape.
    float scale = look.maxWidth > 0 && w > look.maxWidth ? look.maxWidth / w : 1.0f;
    w *= scale;
    h *= scale;
    float x = anchor.x;
    if (align == TextAlign::Center) x -= w * 0.5f;
    if (align == TextAlign::Right) x -= w;
    PixelBox box{std::round(x), std::round(anchor.y - h * 0.5f), w, h};
    const float inkX = w / float(r.width), inkY = h / float(r.height);
    lastInk_ = {box.x + float(r.inkLeft) * inkX, box.y + float(r.inkTop) * inkY,
                float(r.inkRight - r.inkLeft) * inkX, float(r.inkBottom - r.inkTop) * inkY};
    auto drawDark = [&](float dx, float dy, float opacity) {
        RenderedText s = text_.render(renderer_, text, styleOf(look, px, Color{0, 0, 0, 1}));
        if (!s.texture) return;
        SDL_SetTextureAlphaMod(s.texture, channel(alpha * opacity));
        SDL_FRect d{box.x + dx * scale, box.y + dy * scale, box.w, box.h};
        SDL_RenderCopyF(renderer_, s.texture, nullptr, &d);
        if (damage_) damage_->addBounds(d.x, d.y, d.x + d.w, d.y + d.h);
    };
    if (look.effect == TextEffect::Outline) {
        // A dark rim: the glyphs drawn dark around a circle of the rim's width, then on top.
        float rim = std::max(1.0f, std::round(float(px) / 16.0f));
        for (int k = 0; k < 16; ++k) {
            float a = float(k) * 6.2831853f / 16.0f;
            drawDark(std::round(rim * std::cos(a)), std::round(rim * std::sin(a)), 1.0f);
        }
    } else if (look.effect == TextEffect::DropShadow) {
        // A hard shadow down and to the right, far enough to read as depth.
        float offset = std::max(2.0f, std::round(float(px) / 9.0f));
        drawDark(offset, offset, 0.85f);
    } else if (look.shadow) {
        drawDark(std::max(1.0f, std::round(float(px) / 18.0f)),
                 std::max(1.0f, std::round(float(px) / 18.0f)), 0.55f);
    }
    SDL_FRect d{box.x, box.y, box.w, box.h};
    if (number && blendNumber(*number, text, d)) {
        if (damage_) damage_->addBounds(d.x, d.y, d.x + d.w, d.y + d.h);
        return box;
    }
    if (number) {
        // Where the pictures cannot be blended (the label cut by the screen's edge), SDL copies
        // the label as any other.
        r = text_.render(renderer_, text, style);
        if (!r.texture) return box;
    }
    if (!blendDirectly(text, style, r, channel(alpha), d)) {
        SDL_SetTextureAlphaMod(r.texture, channel(alpha));
        SDL_RenderCopyF(renderer_, r.texture, nullptr, &d);
    }
    if (damage_) damage_->addBounds(d.x, d.y, d.x + d.w, d.y + d.h);
    return box;
}

void LabelPainter::drawLabel(TextLabel& label, const Camera& camera, bool shadow) {
    TextLook look;
    look.fontName = label.fontName;
    look.pointSize = label.fontSize;
    look.color = label.color;
    look.rightToLeft = label.rightToLeft;
    look.shadow = shadow;
    Vec3 scale = label.gameObject().transform().localScale();
    look.scale = {scale.x, scale.y};
    look.effect = label.effect;
    look.maxWidth = label.maxWidth * pixelsPerUnit(camera);
    look.overflow = label.overflow;
    look.changingNumber = label.changingNumber;
    draw(label.text, look, toPixels(camera, label.gameObject().transform().position()),
         label.align);
    // Renderer pixels run down from the top; screen points, which the camera maps, run up.
    const PixelBox& ink = lastInk_;
    const float height = float(camera.screen().height);
    Vec3 topLeft = camera.screenToWorld({ink.x, height - ink.y, 0});
    Vec3 bottomRight = camera.screenToWorld({ink.x + ink.w, height - (ink.y + ink.h), 0});
    label.drawnBox = {topLeft.x, bottomRight.y, bottomRight.x, topLeft.y, ink.w > 0};
}

}  // namespace qv::sdl
