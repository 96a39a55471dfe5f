#pragma once
// What the menu tests share: a new engine (a launch of the game), taps aimed at an object, and
// the frames of trace lines (time in these tests is counted in fixed 1/60 s steps).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "menus/orientation_safety_net.hpp"
#include "support/engine_fixture.hpp"
#include "support/trace_reader.hpp"

namespace qv::testing {

inline void emptyScene(Scene&) {}

// The "frame" of a trace line.
inline bool mentions(std::string_view line, std::string_view text) {
    return line.find(text) != std::string_view::npos;
}

class MenuTest : public ::testing::Test {
  protected:
    void SetUp() override { registerScenes(); }
    // The next launch on the same device: a new engine, the same stores.
    void relaunch() {
        f.relaunch();
        registerScenes();
    }
    // Where the buttons lead; empty stand-ins are enough to see the loads.
    virtual void registerScenes() {
        for (const char* name : {"home", "game", "songChoice", "leaderboard"})
            f.engine->registerScene(name, emptyScene);
    }

    Scene& scene() { return *f.engine->scene(); }
    // Queues a tap on the object's position and runs the frame that delivers it; gives that
    // frame.
    std::int64_t tap(GameObject& o) {
        Vec3 p = scene().mainCamera().worldToScreen(o.transform().position());
        f.engine->input().tap(p.x, p.y);
        std::int64_t frame = std::int64_t(f.engine->frame());
        f.steps(1);
        return frame;
    }
    // Frames of the trace lines of `event` that mention `text`.
    std::vector<std::int64_t> frames(std::string_view event, std::string_view text) const {
        std::vector<std::int64_t> out;
        for (const std::string& l : f.events(event))
            if (mentions(l, text)) out.push_back(frameOf(l));
        return out;
    }
    std::vector<std::int64_t> sceneLoads(std::string_view name) const {
        return frames("scene_loaded", "\"name\":\"" + std::string(name) + "\"");
    }
    std::vector<std::int64_t> orientationTurns() const {
        return frames("display", "\"value\":\"landscape_left\"");
    }
    int count(const std::vector<std::string>& list, std::string_view item) const {
        int n = 0;
        for (const std::string& s : list) n += s == item;
        return n;
    }
    int clicks() const { return count(f.audio.started, "buttonClick"); }

    EngineFixture f;
};

}  // namespace qv::testing
