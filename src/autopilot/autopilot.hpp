#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/handle.hpp"
#include "platform/headless/input_driver.hpp"
#include "platform/math.hpp"
#include "platform/random.hpp"

namespace qv {

class Scene;

// Plays like a quick, careful person: it looks only at what is on screen (where each shape is
// and how it moved since the last frame), reacts about 150 ms after a shape comes into view,
// taps at most 8 times a second, aims where the shape will be when the bullet gets there, and
// never aims at a diamond that is out of sight. On a first play it taps the how-to-play panel
// about a second after the scene starts, and on the home screen it presses play.
class Autopilot : public InputDriver {
  public:
    explicit Autopilot(std::uint64_t seed = 0x5eed);
    void beforeStep(Engine& engine) override;

    static constexpr double minTapInterval = 0.125;  // 8 taps a second
    static constexpr double reactionTime = 0.15;

  private:
    struct Track {
        ObjectHandle object;
        Vec2 position{}, velocity{};
        double firstSeen = 0;
        double shotAt = -1;   // when the last bullet went at it
        double shotHits = 0;  // when that bullet should have reached it
        bool present = false;
    };
    void observe(Scene& scene, double now, float dt);
    Track* choose(double now);
    bool aim(const Track& t, Vec2& point, double& flight) const;
    static bool inFront(Engine& engine);
    bool tapTutorial(Engine& engine, Scene& scene, double now);
    bool pressPlay(Engine& engine, Scene& scene, double now);
    // What findWithTag(tag) gives, from the object kept when the scene was new: the one
    // object with that tag, while it is active. A tag on no object or on several is searched.
    struct Kept {
        ObjectHandle object;
        bool only = false;
    };
    static Kept keep(Scene& scene, std::string_view tag);
    static GameObject* find(Scene& scene, const Kept& kept, std::string_view tag);

    // The scene's shapes, in its order, found again whenever the scene made or lost objects
    // (seen by its object count and its newest object); a shape's tag comes with its template.
    void findShapes(Scene& scene);
    std::vector<GameObject*> shapes_;
    std::size_t shapesOf_ = 0;
    std::uint64_t shapesNewest_ = 0;
    bool shapesKnown_ = false;
    // Those of them switched on, found again when the list or any object's activation changed:
    // most shapes wait in their pools, and the walk over them cost more than a step's share.
    std::vector<GameObject*> activeShapes_;
    std::uint64_t activeShapesAt_ = 0;

    std::array<Track, 80> tracks_{};
    std::size_t trackCount_ = 0;
    // The scene load (Engine::sceneLoadCount) last seen.
    std::uint64_t sceneLoad_ = 0;
    std::uint64_t sceneFrame_ = 0;
    double lastTap_ = -1;
    bool pressedPlay_ = false;
    double tutorialDelay_ = 1.0;
    Kept panel_, dot_;
    Random random_;
};

}  // namespace qv
