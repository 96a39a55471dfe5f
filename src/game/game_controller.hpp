#pragma once
#include <array>
#include <string_view>

#include "platform/behaviour.hpp"
#include "platform/math.hpp"
#include "platform/random.hpp"
#include "platform/scene.hpp"

namespace qv {

class Camera;
class Square;
class Diamond;
class Circle;
class Triangle;

// The shape spawner. It keeps 15 shapes of each kind parked off screen and, step by step,
// places one just outside a random screen edge. Each minute of game time pauses for 5 s from
// second 55 and then sends a 10 s swarm of a single kind at a faster rate.
class GameController : public Behaviour {
  public:
    // Shape codes of a spawn step; 5 is a step of the pause, which places nothing.
    static constexpr int squareCode = 1, diamondCode = 2, circleCode = 3, triangleCode = 4,
                         noShapeCode = 5;
    static constexpr std::size_t poolSize = 15;

    // Maps the screen corner to the world; the main camera when unset.
    Camera* cam = nullptr;

  private:
    Random rand;

  public:
    Template square = nullptr;
    Template diamond = nullptr;
    Template circle = nullptr;
    Template triangle = nullptr;

  private:
    std::array<Square*, poolSize> squarePool{};
    std::array<Diamond*, poolSize> diamondPool{};
    std::array<Circle*, poolSize> circlePool{};
    std::array<Triangle*, poolSize> trianglePool{};
    Vec3 spawnPosition{};
    float rotation = 0;
    int plays = 0;
    float swarmTime = 10;
    bool swarmStarted = false;
    float swarmTimeStarted = 60;
    float pauseTime = 5;
    bool pauseStarted = false;
    float pauseTimeStarted = 55;
    float maxWidth = 0;
    float maxHeight = 0;
    float spawnFrequency = 1;
    int shape = 0;

  public:
    void awake() override;
    void start() override;

    // Runs until the scene is replaced, one spawn step per wait.
    Routine Spawn();
    // The shape code of this step; moves the pause and swarm phases along.
    int shapeChoice();
    // The wait after a step with this code, also kept as the next wait.
    float determineSpawnFrequency(int shape);
    // Starts the first free shape of the kind at the point; false when none was placed (code 5,
    // an unknown code, or all 15 of the kind on the field).
    bool activateShape(int shape, Vec3 spawnPosition);

    // What a test or the trace wants to see of the phases.
    std::string_view phase() const { return phase_; }
    float getSpawnFrequency() const { return spawnFrequency; }
    float getMaxWidth() const { return maxWidth; }
    float getMaxHeight() const { return maxHeight; }

  private:
    static int pick(int roll);

    std::string_view phase_ = "normal";
};

}  // namespace qv
