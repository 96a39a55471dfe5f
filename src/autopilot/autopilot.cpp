#include "autopilot/autopilot.hpp"

#include <cmath>
#include <string_view>

#include "platform/engine.hpp"
#include "platform/scene.hpp"

namespace qv {

namespace {

constexpr float bulletSpeed = 84.85f;  // 60 x sqrt(2) units a second, from 0.75 out
constexpr float bulletStart = 0.75f;

bool isShape(std::string_view tag) {
    return tag == "square" || tag == "diamond" || tag == "circle" || tag == "triangle";
}

float length(Vec2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

}  // namespace

Autopilot::Autopilot(std::uint64_t seed) : random_(seed) {
    shapes_.reserve(256);
    activeShapes_.reserve(256);
    tutorialDelay_ = 0.9 + 0.2 * double(random_.range(0.0f, 1.0f));
}

void Autopilot::findShapes(Scene& scene) {
    auto objects = scene.objects();
    std::uint64_t newest = objects.empty() ? 0 : objects.back()->creationIndex();
    // Objects are only added at the end and removed, so the count and the newest one tell
    // whether the list is still the scene's.
    if (!shapesKnown_ || objects.size() != shapesOf_ || newest != shapesNewest_) {
        shapesKnown_ = true;
        shapesOf_ = objects.size();
        shapesNewest_ = newest;
        shapes_.clear();
        for (auto& holder : objects)
            if (isShape(holder->tag())) shapes_.push_back(holder.get());
        activeShapesAt_ = scene.activations() - 1;  // find the active ones too
    }
    if (activeShapesAt_ == scene.activations()) return;
    activeShapesAt_ = scene.activations();
    activeShapes_.clear();
    for (GameObject* shape : shapes_)
        if (shape->activeSelf()) activeShapes_.push_back(shape);
}

void Autopilot::observe(Scene& scene, double now, float dt) {
    const Camera& cam = scene.mainCamera();
    float hw = cam.halfWidth(), hh = cam.halfHeight();
    for (std::size_t i = 0; i < trackCount_; ++i) tracks_[i].present = false;
    findShapes(scene);
    for (GameObject* shape : activeShapes_) {
        GameObject& o = *shape;
        if (o.destroyed() || !o.activeSelf() || !isShape(o.tag())) continue;
        Vec3 p = o.transform().position();
        // Only what a player sees: shapes inside the view.
        if (std::fabs(p.x) > hw || std::fabs(p.y) > hh) continue;
        Track* t = nullptr;
        for (std::size_t i = 0; i < trackCount_ && !t; ++i)
            if (tracks_[i].object == o.handle()) t = &tracks_[i];
        Vec2 now2{p.x, p.y};
        if (!t) {
            if (trackCount_ == tracks_.size()) continue;
            t = &tracks_[trackCount_++];
            *t = Track{o.handle(), now2, {}, now, -1, 0, true};
            continue;
        }
        Vec2 step{now2.x - t->position.x, now2.y - t->position.y};
        // A jump (triangle) or a pool reuse is not motion: start the estimate again.
        if (length(step) > 1.0f) {
            *t = Track{o.handle(), now2, {}, now, -1, 0, true};
            continue;
        }
        t->velocity = {step.x / dt, step.y / dt};
        t->position = now2;
        t->present = true;
    }
    // Forget shapes that left the view or went back to their pool.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < trackCount_; ++i)
        if (tracks_[i].present) tracks_[kept++] = tracks_[i];
    trackCount_ = kept;
}

bool Autopilot::aim(const Track& t, Vec2& point, double& flight) const {
    // Where will the shape be when a bullet launched now reaches it? A few fixed-point rounds
    // of "time = distance / bullet speed" settle it.
    Vec2 p = t.position;
    double time = 0;
    for (int i = 0; i < 4; ++i) {
        float d = std::max(length(p) - bulletStart, 0.0f);
        time = d / bulletSpeed + 1.0 / 60.0;
        p = {t.position.x + t.velocity.x * float(time), t.position.y + t.velocity.y * float(time)};
    }
    if (length(p) < 0.6f) return false;  // too close: a bullet starts beyond it
    point = p;
    flight = time;
    return true;
}

Autopilot::Track* Autopilot::choose(double now) {
    Track* best = nullptr;
    double bestThreat = 1e9;
    for (std::size_t i = 0; i < trackCount_; ++i) {
        Track& t = tracks_[i];
        if (now - t.firstSeen < reactionTime) continue;
        GameObject* o = t.object.get();
        if (!o) continue;
        // A diamond out of sight lets bullets through: wait until it shows again.
        if (o->sprite() && !o->sprite()->enabled()) continue;
        // A bullet is already on its way.
        if (t.shotAt >= 0 && now < t.shotHits + 0.05) continue;
        float d = length(t.position);
        float toward =
            -(t.position.x * t.velocity.x + t.position.y * t.velocity.y) / std::max(d, 1e-3f);
        // Seconds until it reaches the dot, for a shape heading in; a resting or sideways one
        // (a circle between hops) may dash at any moment, so it ranks as fairly urgent.
        double threat = toward > 0.2f ? (d - 0.5f) / toward : 0.9 + d * 0.05;
        if (threat < bestThreat) {
            bestThreat = threat;
            best = &t;
        }
    }
    return best;
}

Autopilot::Kept Autopilot::keep(Scene& scene, std::string_view tag) {
    Kept kept;
    int count = 0;
    for (const auto& holder : scene.objects()) {
        if (holder->destroyed() || holder->tag() != tag) continue;
        if (++count == 1) kept.object = holder->handle();
    }
    kept.only = count == 1;
    return kept;
}

GameObject* Autopilot::find(Scene& scene, const Kept& kept, std::string_view tag) {
    if (!kept.only) return scene.findWithTag(tag);
    GameObject* o = kept.object.get();
    return o && !o->destroyed() && o->activeSelf() ? o : nullptr;
}

bool Autopilot::tapTutorial(Engine& engine, Scene& scene, double now) {
    GameObject* panel = find(scene, panel_, "HowToPlay");
    if (!panel || !panel->collider() || !panel->collider()->enabled()) return false;
    if (now >= tutorialDelay_ && lastTap_ < 0) {
        Vec3 s = scene.mainCamera().worldToScreen(panel->transform().position());
        engine.input().tap(s.x, s.y);
        lastTap_ = now;
    }
    return true;
}

bool Autopilot::pressPlay(Engine& engine, Scene& scene, double now) {
    // On the home screen, press play after a moment's look, once.
    GameObject* play = scene.findWithTag("PlayButton");
    if (!play || now < 1.0 || pressedPlay_) return false;
    Vec3 s = scene.mainCamera().worldToScreen(play->transform().position());
    engine.input().tap(s.x, s.y);
    pressedPlay_ = true;
    return true;
}

// Whether this step's taps count: the app is in front, or a focus event queued for the step
// brings it there. A tap made in the background is dropped, and a pilot that counted it as made
// would wait out its tap interval and shoot late, playing another game than without the pause.
bool Autopilot::inFront(Engine& engine) {
    bool focused = engine.focused();
    for (const InputEvent& e : engine.input().queue())
        if (e.kind == InputEvent::Kind::Focus) focused = e.focused;
    return focused;
}

void Autopilot::beforeStep(Engine& engine) {
    Scene* scene = engine.scene();
    if (!scene || !inFront(engine)) return;
    double now = engine.sceneTime();
    // A new scene, told apart by its load (it may take the old one's place in memory).
    bool fresh = engine.sceneLoadCount() != sceneLoad_;
    sceneLoad_ = engine.sceneLoadCount();
    if (scene->name() == "home") {
        if (fresh) pressedPlay_ = false;
        pressPlay(engine, *scene, now);
        return;
    }
    if (scene->name() != "game") return;
    if (fresh) {
        trackCount_ = 0;
        shapesKnown_ = false;
        lastTap_ = -1;
        panel_ = keep(*scene, "HowToPlay");
        dot_ = keep(*scene, "centerdot");
    }
    if (tapTutorial(engine, *scene, now)) return;
    GameObject* dot = find(*scene, dot_, "centerdot");
    if (!dot || !dot->sprite() || !dot->sprite()->enabled()) return;
    observe(*scene, now, engine.deltaTime());
    if (lastTap_ >= 0 && now - lastTap_ < minTapInterval - 1e-9) return;
    Track* target = choose(now);
    if (!target) return;
    Vec2 point;
    double flight;
    if (!aim(*target, point, flight)) return;
    // The bearing is what counts: keep the tap inside the screen along the same line.
    const Camera& cam = scene->mainCamera();
    float k = 1.0f;
    float lim = 0.95f;
    if (std::fabs(point.x) > cam.halfWidth() * lim)
        k = std::min(k, cam.halfWidth() * lim / std::fabs(point.x));
    if (std::fabs(point.y) > cam.halfHeight() * lim)
        k = std::min(k, cam.halfHeight() * lim / std::fabs(point.y));
    Vec3 screen = cam.worldToScreen({point.x * k, point.y * k, 0});
    engine.input().tap(screen.x, screen.y);
    lastTap_ = now;
    target->shotAt = now;
    target->shotHits = now + flight;
}

}  // namespace qv
