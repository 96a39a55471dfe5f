// The star field: its pools, its scroll and its tap collider.
#include <gtest/gtest.h>

#include "game/how_to_play.hpp"
#include "weapon_fixture.hpp"

namespace qv {
namespace {

using testing::WeaponTest;

TEST_F(WeaponTest, FillsBothPoolsParkedFarOutsideTheView) {
    for (std::size_t i = 0; i < StarsController::poolSize; ++i) {
        SCOPED_TRACE(i);
        rayBullet& b = bullet(i);
        EXPECT_FALSE(b.enabled());
        EXPECT_EQ(b.transform().position(), (Vec3{100, 100, 0}));
        EXPECT_EQ(b.transform().rotation(), 0);
        EXPECT_TRUE(b.gameObject().activeSelf());
        GameObject& e = explosion(i);
        EXPECT_FALSE(e.activeSelf());
        EXPECT_EQ(e.transform().position(), (Vec3{100, 100, 0}));
    }
    EXPECT_EQ(StarsController::starsBoxCollider(*f.engine).get(), stars->collider());
    // A later play takes background taps at once.
    EXPECT_TRUE(stars->collider()->enabled());
}

TEST_F(WeaponTest, PoolsHandOutTheLowestFreeSlot) {
    rayBullet* first = StarsController::getRayBullet(*f.engine);
    rayBullet* second = StarsController::getRayBullet(*f.engine);
    rayBullet* third = StarsController::getRayBullet(*f.engine);
    EXPECT_EQ(first, &bullet(0));
    EXPECT_EQ(second, &bullet(1));
    EXPECT_EQ(third, &bullet(2));
    EXPECT_EQ(second->transform().position(), (Vec3{0, 0, 0}));
    second->returnRayBulletToPool();
    EXPECT_EQ(StarsController::getRayBullet(*f.engine), &bullet(1));
    EXPECT_EQ(StarsController::getRayBullet(*f.engine), &bullet(3));

    GameObject* a = StarsController::getExplosionEffect(*f.engine, {1, 2, 0});
    GameObject* b = StarsController::getExplosionEffect(*f.engine, {3, 4, 0});
    EXPECT_EQ(a, &explosion(0));
    EXPECT_EQ(b, &explosion(1));
    EXPECT_TRUE(a->activeSelf());
    EXPECT_EQ(b->transform().position(), (Vec3{3, 4, 0}));
    a->setActive(false);
    EXPECT_EQ(StarsController::getExplosionEffect(*f.engine, {5, 6, 0}), &explosion(0));
    EXPECT_EQ(explosion(0).transform().position(), (Vec3{5, 6, 0}));
}

TEST_F(WeaponTest, ScrollsTenUnitsASecondAndJumpsBackAtMinusSixAndAHalf) {
    // The build frame already moved it once.
    const float dt = f.engine->deltaTime();
    float y = -10.0f * dt;
    EXPECT_FLOAT_EQ(stars->transform().position().y, y);
    int wrapped = 0;
    for (int i = 0; i < 100; ++i) {
        f.steps(1);
        y += -10.0f * dt;
        // At 60 frames a second a step is about 0.167 units, so the limit falls right at the 39th
        // step and rounding decides which frame wraps. The wrap goes to exactly 0 and drops any
        // overshoot.
        if (y <= -6.5f) {
            y = 0;
            ++wrapped;
        }
        // An exact comparison, so y above must be built up by the same float additions as the
        // field's own position.
        ASSERT_EQ(stars->transform().position().y, y) << "frame " << i;
        EXPECT_GT(stars->transform().position().y, -6.5f);
    }
    // A 0.65 s cycle: 100 frames wrap once or twice at 60 a second.
    EXPECT_GE(wrapped, 1);
    EXPECT_EQ(stars->transform().position().x, 0);
}

class FirstPlayStarsTest : public WeaponTest {
  protected:
    // Replaces the base SetUp, which would open the scene as a later play.
    void SetUp() override { open(0); }
};

TEST_F(FirstPlayStarsTest, StandsStillAndIgnoresTapsUntilTheTutorialTap) {
    EXPECT_FALSE(stars->collider()->enabled());
    f.steps(120);
    EXPECT_EQ(stars->transform().position(), (Vec3{0, 0, 0}));
    // The tutorial's tap switches both on.
    HowToPlay::tapped(*f.engine) = true;
    StarsController::starsBoxCollider(*f.engine)->setEnabled(true);
    f.steps(3);
    EXPECT_NEAR(stars->transform().position().y, -0.5f, 1e-5);
    tapAt({-2, 2, 0});
    f.steps(1);
    EXPECT_EQ(f.events("bullet").size(), 1u);
}

TEST(StarsControllerPools, OutliveTheirSceneAsEmptyReferences) {
    testing::EngineFixture f;
    f.store.setInt("plays", 1);
    f.open("weapon", testing::weaponScene);
    ASSERT_NE(StarsController::rayBulletPool(*f.engine)[0].get(), nullptr);
    // A scene without a star field: the pools of the last one read empty.
    f.open("other", testing::dotScene);
    EXPECT_EQ(StarsController::rayBulletPool(*f.engine)[0].get(), nullptr);
    EXPECT_EQ(StarsController::explosionPool(*f.engine)[19].get(), nullptr);
    EXPECT_EQ(StarsController::starsBoxCollider(*f.engine).get(), nullptr);
    EXPECT_EQ(StarsController::getRayBullet(*f.engine), nullptr);
    EXPECT_EQ(StarsController::getExplosionEffect(*f.engine, {0, 0, 0}), nullptr);
    // Each game scene fills them afresh.
    f.open("again", testing::weaponScene);
    EXPECT_NE(StarsController::getRayBullet(*f.engine), nullptr);
    // They belong to their engine: another one running at the same time has none of them.
    testing::EngineFixture other;
    other.open("other", testing::dotScene);
    EXPECT_EQ(StarsController::getRayBullet(*other.engine), nullptr);
    EXPECT_NE(StarsController::getRayBullet(*f.engine), nullptr);
}

}  // namespace
}  // namespace qv
