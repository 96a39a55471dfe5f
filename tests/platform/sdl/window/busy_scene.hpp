#pragma once
// The game scene in the middle of a busy game, moved along frame by frame, for tests that
// compare drawn frames.
#include <cmath>
#include <string>
#include <vector>

#include "platform/game_object.hpp"
#include "platform/math.hpp"
#include "platform/scene.hpp"

namespace qv::sdl::testing {

// Shapes closing in and spinning, bullets flying out, bursts going off, the sky scrolling.
struct BusyScene {
    std::vector<GameObject*> movers, bursts;
    GameObject* stars = nullptr;

    explicit BusyScene(Scene& scene) {
        for (const auto& holder : scene.objects()) {
            GameObject& o = *holder;
            for (const auto& b : o.behaviours()) b->setEnabled(false);
            const std::string& tag = o.tag();
            bool shape =
                tag == "square" || tag == "diamond" || tag == "circle" || tag == "triangle";
            if ((shape || tag == "rayBullet") && movers.size() < 24) {
                o.setActive(true);
                movers.push_back(&o);
            }
            if (tag == "explosion" && bursts.size() < 3) bursts.push_back(&o);
            if (tag == "Stars") stars = &o;
        }
    }

    void advance(int frame) {
        float t = float(frame) / 60.0f;
        for (std::size_t i = 0; i < movers.size(); ++i) {
            float r = 6.0f - std::fmod(t * 1.3f + float(i) * 0.4f, 5.5f);
            Vec2 p = rotateVector({r, 0}, float(i) * 15.0f + t * 20.0f);
            movers[i]->transform().setPosition({p.x, p.y * 0.55f, 0});
            movers[i]->transform().rotate(-10.0f);
        }
        for (std::size_t k = 0; k < bursts.size(); ++k) {
            bool on = (frame + int(k) * 9) % 30 < 24;
            bursts[k]->transform().setPosition({float(k) * 2.0f - 2.0f, t - 1.0f, 0});
            bursts[k]->setActive(on);
        }
        if (stars) {
            Vec3 s = stars->transform().position();
            stars->transform().setPosition({s.x, s.y - 0.15f, s.z});
        }
    }
};

}  // namespace qv::sdl::testing
