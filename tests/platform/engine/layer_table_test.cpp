// The process-wide table of layer names holds 32; asking for a 33rd is an error, not layer 0.
// A program of its own: filling the table would leave no room for other tests' layers.
#include <gtest/gtest.h>

#include <string>

#include "support/engine_fixture.hpp"

namespace qv {
namespace {

TEST(LayerTable, AThirtyThirdLayerIsRefusedWithALogLineAndSilencesNothingElse) {
    testing::EngineFixture f;
    EXPECT_EQ(Engine::layer("Default"), 0);
    for (int i = 1; i < 32; ++i) EXPECT_EQ(Engine::layer("layer" + std::to_string(i)), i);
    EXPECT_EQ(Engine::layerCount(), 32);
    EXPECT_TRUE(f.log.lines.empty());

    EXPECT_EQ(Engine::layer("one too many"), Engine::noLayer);
    ASSERT_EQ(f.log.count(LogLevel::Error), 1u);
    EXPECT_NE(f.log.lines[0].second.find("\"one too many\""), std::string::npos)
        << f.log.lines[0].second;
    EXPECT_EQ(Engine::layerName(Engine::noLayer), "");
    // Names already in the table still answer; the refused one is refused again.
    EXPECT_EQ(Engine::layer("layer31"), 31);
    EXPECT_EQ(Engine::layer("one too many"), Engine::noLayer);
    EXPECT_EQ(f.log.count(LogLevel::Error), 2u);

    // An object handed the failed answer keeps the layer it had, and says so.
    Scene& s = f.open("s", [](Scene& sc) { sc.createObject("o").setLayer(5); });
    GameObject& o = *s.objects()[0];
    o.setLayer(Engine::layer("one too many"));
    EXPECT_EQ(o.layer(), 5);
    EXPECT_EQ(f.log.count(LogLevel::Error), 4u);
}

}  // namespace
}  // namespace qv
