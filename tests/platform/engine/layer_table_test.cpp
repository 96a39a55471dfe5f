// Each engine's table of layer names holds 32; asking for a 33rd is an error, not layer 0, and
// another engine's table is untouched by it.
#include <gtest/gtest.h>

#include <string>

#include "support/engine_fixture.hpp"

namespace qv {
namespace {

TEST(LayerTable, AThirtyThirdLayerIsRefusedWithALogLineAndSilencesNothingElse) {
    testing::EngineFixture f;
    Engine& e = *f.engine;
    EXPECT_EQ(e.layer("Default"), 0);
    for (int i = 1; i < 32; ++i) EXPECT_EQ(e.layer("layer" + std::to_string(i)), i);
    EXPECT_EQ(e.layerCount(), 32);
    EXPECT_TRUE(f.log.lines.empty());

    EXPECT_EQ(e.layer("one too many"), Engine::noLayer);
    ASSERT_EQ(f.log.count(LogLevel::Error), 1u);
    EXPECT_NE(f.log.lines[0].second.find("\"one too many\""), std::string::npos)
        << f.log.lines[0].second;
    EXPECT_EQ(e.layerName(Engine::noLayer), "");
    // Names already in the table still answer; the refused one is refused again.
    EXPECT_EQ(e.layer("layer31"), 31);
    EXPECT_EQ(e.layer("one too many"), Engine::noLayer);
    EXPECT_EQ(f.log.count(LogLevel::Error), 2u);

    // An object handed the failed answer keeps the layer it had, and says so.
    Scene& s = f.open("s", [](Scene& sc) { sc.createObject("o").setLayer(5); });
    GameObject& o = *s.objects()[0];
    o.setLayer(e.layer("one too many"));
    EXPECT_EQ(o.layer(), 5);
    EXPECT_EQ(f.log.count(LogLevel::Error), 4u);
}

TEST(LayerTable, EachEngineNamesItsOwnLayers) {
    testing::EngineFixture full, fresh;
    for (int i = 1; i < 32; ++i) full.engine->layer("layer" + std::to_string(i));
    ASSERT_EQ(full.engine->layer("one too many"), Engine::noLayer);

    // The full table of one engine leaves the other's as a new engine has it.
    EXPECT_EQ(fresh.engine->layerCount(), 1);
    EXPECT_EQ(fresh.engine->layer("Default"), 0);
    EXPECT_EQ(fresh.engine->layer("shape"), 1);
    EXPECT_EQ(fresh.engine->layerName(1), "shape");
    EXPECT_EQ(full.engine->layerName(1), "layer1");
    EXPECT_TRUE(fresh.log.lines.empty());
}

}  // namespace
}  // namespace qv
