/*
 * Builds the objects that behaviour tests need in a scene, and picks values out of JSON trace
 * lines. Each builder creates its objects, tags them, attaches components and, where a behaviour
 * needs another component, stores a pointer or function in it. The number of songs comes from the
 * shared options at the moment the dot is built. On the reading side, the field search composes
 * its search text from a quoted key and a value that is already JSON.
 */
#include "scene_pieces.hpp"

#include "art/pictures.hpp"
#include "game/dot_and_time_controller.hpp"
#include "game/fade_in.hpp"
#include "support/test_layers.hpp"

namespace qv::testing {

void hitEffectTemplate(GameObject& object) {
    object.setTag("hitEffect");
    object.addSprite(pictures::explosion, {0.8f, 0.8f}, {});
    // Starts when the effect is made, as the game's explosion sound does.
    object.addAudio(ClipId{30, "hitBang"}, true);
}

void emptyScene(Scene&) {}

DotAndTimeController& addDot(Scene& scene) {
    GameObject& clock = scene.createObject("clock");
    clock.setTag("clock");
    TextLabel& label = clock.addText("start", 36);

    GameObject& dot = scene.createObject("centerdot");
    dot.setTag("centerdot");
    dot.setLayer(testing::GameLayers(dot.scene()).centerdot);
    dot.addSprite(pictures::dot, {0.5f, 0.5f}, {});
    dot.addCircleCollider(0.25f);
    // Clips of the tests' own, so a test sees which of them the dot started.
    static constexpr ClipId songClips[] = {{20, "song0"}, {21, "song1"}, {22, "song2"},
                                           {23, "song3"}, {24, "song4"}, {25, "song5"},
                                           {26, "song6"}, {27, "song7"}};
    // The second bound keeps the index inside the table: 4 songs add song0 to song3, 12 add all
    // eight, and 0 or less adds none.
    for (int i = 0; i < sceneOptions.songs && i < 8; ++i) dot.addAudio(songClips[i], false, true);
    auto& controller = dot.addBehaviour<DotAndTimeController>();
    // The label belongs to the clock object, so this pointer is good only while that object
    // exists.
    controller.gameScoreText = &label;
    controller.hitEffect = hitEffectTemplate;
    return controller;
}

void addMedals(Scene& scene) {
    for (const char* tag : {"Bronze", "Silver", "Gold"}) {
        GameObject& medal = scene.createObject(tag);
        medal.setTag(tag);
        medal.addSprite(pictures::medalBronze, {0.8f, 0.8f}, {}).setEnabled(false);
        // The tag is a plain char pointer, so it is wrapped in a string_view to compare the text;
        // a bare == would compare addresses.
        medal.addAudio(std::string_view(tag) == "Bronze"   ? ClipId{30, "bronzeSound"}
                       : std::string_view(tag) == "Silver" ? ClipId{31, "silverSound"}
                                                           : ClipId{32, "goldSound"},
                       false);
    }
}

void addFade(Scene& scene) {
    GameObject& fade = scene.createObject("fade");
    fade.setTag("fade");
    Image& image = fade.addImage({0, 0, 0, 1});
    fade.addAudio(ClipId{33, "shipDeath"}, false);
    fade.addBehaviour<fadeIn>().fadeInImage = &image;
}

GameObject& addToucher(Scene& scene, Vec3 at, std::string_view tag) {
    GameObject& shape = scene.createObject(std::string(tag));
    shape.setTag(tag);
    shape.addSprite(pictures::square, {0.5f, 0.5f}, {});
    shape.addBoxCollider({0.5f, 0.5f});
    shape.transform().setPosition(at);
    return shape;
}

std::string quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('"');
    out.append(text);
    out.push_back('"');
    return out;
}

std::string firstLine(const std::vector<std::string>& lines) {
    return lines.empty() ? std::string() : lines.front();
}

// Looks at the first place where the key and value stand together. With key "n" and value 6 it
// searches for "n":6, which {"n":6} satisfies because a brace follows, while {"n":60} fails on the
// 0. The size is tested before the next character is read, so a match at the very end of the line
// reads nothing past it.
bool hasField(std::string_view line, std::string_view key, std::string_view value) {
    std::string needle = quoted(key);
    needle.push_back(':');
    needle.append(value);
    std::size_t at = line.find(needle);
    if (at == std::string_view::npos) return false;
    std::size_t end = at + needle.size();
    // Stop at the end of the value so "6" does not match "60".
    return end == line.size() || line[end] == ',' || line[end] == '}';
}

}  // namespace qv::testing
