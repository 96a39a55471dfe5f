#include "platform/sdl/window/widget_painter.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/camera.hpp"
#include "platform/draw/placement.hpp"
#include "platform/draw/vertex_canvas.hpp"
#include "platform/dropdown.hpp"
#include "platform/game_object.hpp"
#include "platform/input_field.hpp"
#include "platform/sdl/window/label_painter.hpp"
#include "platform/text_label.hpp"

namespace qv::sdl {

namespace {

float luminance(Color c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

// Dark ink on light boxes, white on dark ones.
Color inkOn(Color background) {
    return luminance(background) > 0.55f ? Color{0.09f, 0.1f, 0.16f, 1} : Color{1, 1, 1, 1};
}

// An upright box of `size` world units centred on a world point.
Placement boxAt(const Camera& camera, Vec3 centre, Vec2 size) {
    float ppu = pixelsPerUnit(camera);
    return {toPixels(camera, centre), {size.x * ppu, 0}, {0, -size.y * ppu}};
}

// The widgets' text size: half the box's height, in points of a 720-pixel screen.
float pointsForBox(const Camera& camera, Vec2 size) {
    return 0.5f * size.y * 720.0f / (2.0f * camera.orthographicSize);
}

// A rounded box whose corners and edge are sized for a box `rowHeight` pixels tall: the open
// list of a dropdown is several rows tall but keeps the corners of one row, so its rounding
// and its edge do not eat into the first and the last row.
void card(VertexCanvas& canvas, const Placement& at, Color fill, Color edge, float rowHeight) {
    float radius = rowHeight * 0.18f;
    Points outline = roundedRectPoints(at, radius, 3);
    float w = std::max(1.5f, rowHeight * 0.04f);
    Points inner = grownBy(outline, at.centre, -w);
    canvas.fan(at.centre, toRgba(lighten(fill, 0.06f)), inner, toRgba(fill));
    canvas.band(inner, toRgba(edge), outline, toRgba(edge));
}

Color rowTint(const Dropdown& d, int row) {
    Color normal = d.tints[Dropdown::Normal];
    if (row != d.value()) return normal;
    Color selected = d.tints[Dropdown::Selected];
    // Untinted dropdowns still show which row is chosen.
    return selected == normal ? darken(normal, 0.22f) : selected;
}

}  // namespace

WidgetPainter::WidgetPainter(SDL_Renderer* renderer, VertexCanvas& canvas, LabelPainter& labels)
    : renderer_(renderer), canvas_(canvas), labels_(labels) {}

void WidgetPainter::paintDropdown(const Dropdown& d, const Camera& camera) {
    Placement at = boxAt(camera, d.gameObject().transform().position(), d.drawnSize());
    Color fill = d.expanded() ? d.tints[Dropdown::Pressed] : d.tints[Dropdown::Normal];
    Color ink = inkOn(fill);
    card(canvas_, at, fill, darken(fill, 0.35f), at.height());

    // The chevron points down while closed and up while open.
    float h = at.height(), w = at.width();
    float cx = at.centre.x + w * 0.5f - h * 0.5f, cy = at.centre.y;
    float arm = h * 0.16f, dir = d.expanded() ? -1.0f : 1.0f;
    float stroke = std::max(2.0f, h * 0.07f);
    Rgba chevron = toRgba(ink, 0.85f);
    canvas_.line({cx - arm, cy - arm * 0.5f * dir}, {cx, cy + arm * 0.5f * dir}, stroke, chevron);
    canvas_.line({cx, cy + arm * 0.5f * dir}, {cx + arm, cy - arm * 0.5f * dir}, stroke, chevron);
    canvas_.flush();

    // A caption label shows the chosen option itself.
    int value = d.value();
    if (!d.captionText && value >= 0 && value < int(d.options.size())) {
        TextLook look;
        look.pointSize = pointsForBox(camera, d.drawnSize());
        look.color = ink;
        look.maxWidth = w - h * 1.35f;  // clear of the chevron
        labels_.draw(d.options[value], look, {at.centre.x - w * 0.5f + h * 0.35f, cy},
                     TextAlign::Left);
    }
}

void WidgetPainter::paintDropdownRows(const Dropdown& d, const Camera& camera) {
    if (!d.expanded() || d.options.empty()) return;
    Vec3 c = d.gameObject().transform().position();
    Vec2 box = d.drawnSize();
    int rows = int(d.options.size());
    // The rows hang from the closed box's bottom edge, one box height each.
    Vec3 listCentre{c.x, c.y - box.y * 0.5f - box.y * float(rows) * 0.5f, 0};
    Placement list = boxAt(camera, listCentre, {box.x, box.y * float(rows)});
    Color normal = d.tints[Dropdown::Normal];
    float h = list.height() / float(rows), w = list.width();
    card(canvas_, list, normal, darken(normal, 0.35f), h);
    float top = list.centre.y - list.height() * 0.5f;
    int value = d.value();
    if (value >= 0 && value < rows) {
        float inset = std::max(2.0f, h * 0.08f);
        float y0 = top + h * float(value) + inset, y1 = top + h * float(value + 1) - inset;
        float x0 = list.centre.x - w * 0.5f + inset, x1 = list.centre.x + w * 0.5f - inset;
        canvas_.quad({x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, toRgba(rowTint(d, value)));
    }
    canvas_.flush();
    TextLook look;
    look.pointSize = pointsForBox(camera, box);
    // The rows are written in the caption's font, so they share its script.
    if (d.captionText) {
        look.fontName = d.captionText->fontName;
        look.rightToLeft = d.captionText->rightToLeft;
    }
    // A script read from the right starts its rows at the right edge.
    const bool fromRight = look.rightToLeft;
    const float x =
        fromRight ? list.centre.x + w * 0.5f - h * 0.35f : list.centre.x - w * 0.5f + h * 0.35f;
    for (int i = 0; i < rows; ++i) {
        look.color = inkOn(rowTint(d, i));
        look.maxWidth = w - h * 0.7f;
        labels_.draw(d.options[i], look, {x, top + h * (float(i) + 0.5f)},
                     fromRight ? TextAlign::Right : TextAlign::Left);
    }
}

void WidgetPainter::paintInputField(const InputField& f, const Camera& camera, double time) {
    // The field and its text follow the object's local scale (the aspect scalers stretch it).
    Vec3 scale = f.gameObject().transform().localScale();
    Vec2 size{f.size.x * std::fabs(scale.x), f.size.y * std::fabs(scale.y)};
    Placement at = boxAt(camera, f.gameObject().transform().position(), size);
    Color edge = f.focused() ? lighten(f.backgroundColor, 0.55f) : lighten(f.backgroundColor, 0.2f);
    edge.a = 1;
    card(canvas_, at, f.backgroundColor, edge, at.height());
    canvas_.flush();

    float w = at.width(), h = at.height();
    float pad = h * 0.3f;
    float left = at.centre.x - w * 0.5f + pad, right = at.centre.x + w * 0.5f - pad;
    TextLook look;
    look.pointSize = f.fontSize;
    look.scale = {scale.x, scale.y};
    bool empty = f.text().empty();
    std::string_view shown = empty ? std::string_view(f.placeholder) : std::string_view(f.text());
    look.color = f.textColor;
    if (empty) {
        look.color.a *= 0.45f;
        look.fontName = f.placeholderFont;
        look.rightToLeft = f.placeholderRightToLeft;
    }

    // A text longer than the box keeps its end in view, where the caret is; a placeholder read
    // from the right starts at the right edge.
    float textWidth = shown.empty() ? 0 : labels_.measure(shown, look).w;
    bool fromRight = empty ? look.rightToLeft : textWidth > right - left;
    float x = fromRight ? right - textWidth : left;
    SDL_Rect clip{int(left), int(at.centre.y - h * 0.5f), int(right - left + 1), int(h)};
    SDL_RenderSetClipRect(renderer_, &clip);
    PixelBox drawn = labels_.draw(shown, look, {x, at.centre.y}, TextAlign::Left);
    SDL_RenderSetClipRect(renderer_, nullptr);

    // The caret blinks once a second while the field has focus.
    if (f.focused() && std::fmod(time, 1.0) < 0.6) {
        float cx = empty ? left : std::min(right, drawn.x + drawn.w + 2);
        float half = float(labels_.pixelSize(f.fontSize)) * 0.55f * std::fabs(scale.y);
        Rgba caret = toRgba(f.textColor);
        canvas_.line({cx, at.centre.y - half}, {cx, at.centre.y + half}, std::max(2.0f, h * 0.04f),
                     caret);
        canvas_.flush();
    }
}

}  // namespace qv::sdl
