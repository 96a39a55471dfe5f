#pragma once
// A running game scene with the dot and the star field (its pools filled), for the weapon's
// tests. A later play ("plays" 1) unless a test says otherwise, so the star field takes taps.
#include <gtest/gtest.h>

#include "shape_scene.hpp"
#include "shapes/ray_bullet.hpp"
#include "shapes/stars_controller.hpp"

namespace qv::testing {

class WeaponTest : public ::testing::Test {
  protected:
    explicit WeaponTest(int fps = 60) : f(EngineConfig{{1920, 1080}, fps, 1}) {}
    void SetUp() override { open(1); }
    void open(int plays) {
        f.store.setInt("plays", plays);
        scene = &f.open("weapon", weaponScene);
        stars = scene->findWithTag("stars");
    }

    // Queues a tap on the screen point over a world point.
    void tapAt(Vec3 world) {
        Vec3 s = screenOf(*scene, world);
        f.engine->input().tap(s.x, s.y);
    }
    rayBullet& bullet(std::size_t slot) const {
        return *StarsController::rayBulletPool(*f.engine)[slot];
    }
    GameObject& explosion(std::size_t slot) const {
        return *StarsController::explosionPool(*f.engine)[slot].get();
    }
    int flying() const {
        int n = 0;
        for (auto& b : StarsController::rayBulletPool(*f.engine)) n += b->enabled() ? 1 : 0;
        return n;
    }
    int shown() const {
        int n = 0;
        for (auto h : StarsController::explosionPool(*f.engine)) n += h.get()->activeSelf() ? 1 : 0;
        return n;
    }

    EngineFixture f;
    Scene* scene = nullptr;
    GameObject* stars = nullptr;
};

}  // namespace qv::testing
