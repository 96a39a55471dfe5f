/*
 * Walks a scene's objects in their stored order and writes one "object" event for each that is not
 * destroyed. The names of its components and behaviours are first gathered into two
 * space-separated strings. The fields common to all objects come next, then those that depend on
 * the object having a sprite, dropdown, label, input field or image. The helpers before the walk
 * turn colours and text effects into the words the event carries.
 */
#include "platform/scene_dump.hpp"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <typeinfo>

#include "platform/dropdown.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"

namespace qv {

namespace {

const char* effectName(TextEffect e) {
    switch (e) {
        case TextEffect::Plain:
            return "plain";
        case TextEffect::Outline:
            return "outline";
        case TextEffect::DropShadow:
            return "drop_shadow";
    }
    // Reached only by a value outside the cases above, which then reads as plain.
    return "plain";
}

// "#RRGGBBAA", as a label's colour reads in the dump.
std::string hexColor(Color c) {
    // Clamping first keeps a channel within two hex digits. Halves round up: 0.5 gives 127.5, then
    // 128, written as 80.
    auto channel = [](float v) { return unsigned(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    // Nine characters, the # and four pairs, plus the terminating zero.
    char text[10];
    std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", channel(c.r), channel(c.g), channel(c.b),
                  channel(c.a));
    return text;
}

// What a text label shows and how: the font asset and preset by the names the game uses.
void describeText(TraceEvent& line, const TextLabel& t) {
    // These fields are written for every label, while the later ones are conditional: a line
    // without drawn_left had no drawn box or a disabled label, and one without max_width had a
    // limit of zero or less.
    line.field("text", t.text)
        .field("color", hexColor(t.color))
        .field("font", t.fontName)
        .field("material", t.material)
        .field("effect", effectName(t.effect))
        .field("font_size", t.fontSize)
        .field("direction", t.rightToLeft ? "rtl" : "ltr");
    // The box the window drew it in, while it is shown.
    if (t.enabled() && t.drawnBox.drawn)
        line.field("drawn_left", t.drawnBox.left)
            .field("drawn_bottom", t.drawnBox.bottom)
            .field("drawn_right", t.drawnBox.right)
            .field("drawn_top", t.drawnBox.top);
    // The room the text is drawn in; the whole text stays in `text` however it is drawn.
    if (t.maxWidth > 0)
        line.field("max_width", t.maxWidth)
            .field("overflow", t.overflow == TextOverflow::Ellipsis ? "ellipsis" : "shrink");
}

}  // namespace

void writeSceneDump(Scene& scene, Trace& out) {
    for (auto& holder : scene.objects()) {
        GameObject& o = *holder;
        if (o.destroyed()) continue;
        Vec3 p = o.transform().position(), s = o.transform().localScale();
        std::string components;
        // Puts one space between names and marks the disabled ones, so an enabled sprite with a
        // disabled round collider reads "sprite circle_collider(off)".
        auto add = [&](const char* name, bool enabled) {
            if (!components.empty()) components += ' ';
            components += name;
            components += enabled ? "" : "(off)";
        };
        if (auto* c = o.sprite()) add("sprite", c->enabled());
        if (auto* c = o.collider())
            add(c->isBox() ? "box_collider" : "circle_collider", c->enabled());
        for (AudioSource& a : o.audioSources()) add("audio", a.enabled());
        if (auto* c = o.text()) add("text", c->enabled());
        if (auto* c = o.image()) add("image", c->enabled());
        // Listed as enabled whatever its state, so a dropdown never carries the (off) mark.
        if (o.dropdown()) add("dropdown", true);
        if (auto* c = o.inputField()) add("input_field", c->enabled());
        std::string behaviours;
        for (auto& b : o.behaviours()) {
            if (!behaviours.empty()) behaviours += ' ';
            const Behaviour& behaviour = *b;
            int status = 0;
            // On success this is a malloc'd buffer that the loop has to free; on failure the raw
            // typeid name is used instead.
            char* name = abi::__cxa_demangle(typeid(behaviour).name(), nullptr, nullptr, &status);
            std::string_view n = status == 0 && name ? name : typeid(behaviour).name();
            // Keeps what follows the last "::", so qv::Door becomes Door, and classes of one name
            // in two namespaces read alike.
            if (auto colon = n.rfind("::"); colon != std::string_view::npos)
                n = n.substr(colon + 2);
            behaviours += n;
            // The view n may point into this buffer, so the free has to come after n is appended.
            // Freeing null is harmless.
            std::free(name);
            behaviours += b->enabled() ? "" : "(off)";
        }
        TraceEvent line = out.event("object");
        line.field("name", o.name())
            .field("tag", o.tag())
            .field("layer", o.scene().engine().layerName(o.layer()))
            .field("active", o.activeSelf())
            .field("x", p.x)
            .field("y", p.y)
            .field("z", p.z)
            .field("rotation", o.transform().rotation())
            .field("scale_x", s.x)
            .field("scale_y", s.y)
            .field("components", components)
            .field("behaviours", behaviours);
        // The world box the sprite is drawn in, so a layout can be checked from outside.
        if (const SpriteRenderer* sprite = o.sprite()) {
            Vec2 b = sprite->boundsSize();
            line.field("bounds_w", b.x).field("bounds_h", b.y);
        }
        // A dropdown's closed box, and the rows hanging under it while open.
        if (const Dropdown* d = o.dropdown()) {
            // The row count is the number of options, written whether the list is open or closed.
            Vec2 b = d->drawnSize();
            line.field("bounds_w", b.x).field("bounds_h", b.y);
            line.field("expanded", d->expanded()).field("rows", int(d->options.size()));
        }
        if (TextLabel* t = o.text()) describeText(line, *t);
        if (InputField* f = o.inputField()) line.field("input_text", f->text());
        if (Image* i = o.image()) line.field("image_color", hexColor(i->color));
    }
}

}  // namespace qv
