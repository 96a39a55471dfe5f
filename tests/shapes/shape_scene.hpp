#pragma once
// Small game-scene pieces for the shape and weapon tests: each test scene builds only what its
// behaviour looks up (the dot, a star field with its pools, a few shapes). Scene builders are
// plain functions; shapes are added after the scene is running, as the spawner does.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "support/engine_fixture.hpp"
#include "support/test_layers.hpp"
#include "support/trace_reader.hpp"

namespace qv {
class Circle;
class Diamond;
class Square;
class StarsController;
class Triangle;
}  // namespace qv

namespace qv::testing {

// The game scene's matrix: shapes meet the dot and the bullets, nothing else meets anything.
void applyCollisionMatrix(Scene& scene);

// Tagged "centerdot", with a sprite and a 0.25 trigger on the "centerdot" layer.
GameObject& addCenterdot(Scene& scene);
// The star field with a box collider over the whole screen, filling the pools on its start.
StarsController& addStarField(Scene& scene);

void rayBulletTemplate(GameObject& object);
void explosionTemplate(GameObject& object);
void squareTemplate(GameObject& object);
void diamondTemplate(GameObject& object);
void circleTemplate(GameObject& object);
void triangleTemplate(GameObject& object);

// Scene builders: the matrix and the dot; the same with the star field.
void dotScene(Scene& scene);
void weaponScene(Scene& scene);

// A pooled shape as the spawner makes one: parked at (-100, -100), behaviour disabled.
template <class Shape>
Shape& pooled(Scene& scene, Template build, int slot = 0) {
    GameObject& object = scene.instantiate(build, {-100, -100, 0}, 0);
    Shape& shape = *object.getBehaviour<Shape>();
    shape.setEnabled(false);
    shape.slot = slot;
    return shape;
}

// Makes the game time read `seconds` in the coming frames of a first play ("plays" 0).
void setGameTime(EngineFixture& f, float seconds);

// The screen point of a world point through the main camera.
Vec3 screenOf(Scene& scene, Vec3 world);

}  // namespace qv::testing
