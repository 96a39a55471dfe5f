// The game-over fade: invisible while playing, opaque 0.8 s after the contact, with its sound.
#include "game/fade_in.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "scene_pieces.hpp"
#include "support/engine_fixture.hpp"

namespace qv {
namespace {

// Opens a scene that holds the fade, triggers it through the static call and steps the engine
// frame by frame while reading the image's alpha. The second test swaps scenes to show that the
// instance lives only as long as its scene.
void fadeScene(Scene& scene) {
    testing::addFade(scene);
}

class FadeInTest : public ::testing::Test {
  protected:
    testing::EngineFixture f;
};

TEST_F(FadeInTest, StartsClearAndCrossFadesToOpaqueOverEightTenths) {
    Scene& s = f.open("game", fadeScene);
    Image& image = *s.findWithTag("fade")->image();
    EXPECT_EQ(image.alpha(), 0.0f) << "the scene's opaque image is cleared at start";
    ASSERT_TRUE(fadeIn::instance(*f.engine));
    EXPECT_TRUE(f.audio.started.empty());

    fadeIn::fadeInGame(*f.engine);
    EXPECT_EQ(f.audio.started, std::vector<std::string>{"shipDeath"});
    // At 60 steps a second, 0.8 s is 48 steps: 24 give 0.5, 47 give about 0.98 and the 48th gives
    // 1.
    f.steps(24);
    EXPECT_NEAR(image.alpha(), 0.5f, 1e-4f);
    f.steps(23);
    EXPECT_LT(image.alpha(), 1.0f);
    f.steps(1);
    EXPECT_FLOAT_EQ(image.alpha(), 1.0f);
    f.steps(30);
    EXPECT_FLOAT_EQ(image.alpha(), 1.0f);
}

TEST_F(FadeInTest, TheInstanceEndsWithItsSceneAndAFadeWithoutOneDoesNothing) {
    f.engine->registerScene("home", testing::emptyScene);
    f.open("game", fadeScene);
    f.engine->loadScene("home");
    // A requested load takes effect during a step, so the instance is looked up only after one.
    f.steps(1);
    EXPECT_FALSE(fadeIn::instance(*f.engine));
    fadeIn::fadeInGame(*f.engine);
    EXPECT_TRUE(f.audio.started.empty());

    // The next game scene sets it again.
    f.engine->loadScene("game");
    f.steps(1);
    EXPECT_TRUE(fadeIn::instance(*f.engine));
}

}  // namespace
}  // namespace qv
