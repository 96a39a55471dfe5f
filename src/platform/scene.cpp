#include "platform/scene.hpp"

#include <algorithm>
#include <cmath>

#include "platform/audio_sink.hpp"
#include "platform/engine.hpp"
#include "platform/physics/physics_world.hpp"

namespace qv {

namespace {
// A wait that ends this close to its time counts as due, so 0.8 s after a frame is exactly 48
// frames at 60 frames a second instead of 49 through float rounding of the delay.
constexpr double dueSlack = 1e-6;

bool createdBefore(const GameObject* a, const GameObject* b) {
    return a->creationIndex() < b->creationIndex();
}

// Objects first, then each object's behaviours: the order the start phase has always had.
bool startsBefore(const Behaviour* a, const Behaviour* b) {
    std::uint64_t ia = a->gameObject().creationIndex(), ib = b->gameObject().creationIndex();
    return ia < ib || (ia == ib && a->index() < b->index());
}

// A phase walks `work` in order while its callbacks may put more on `due`: those that come
// after the one just handled (by `before`) join this walk in their place, as they would in a
// walk over the whole scene; the others wait for the phase's next run.
template <class T, class Before, class Joins>
void takeLaterOnes(std::vector<T*>& work, std::size_t current, std::vector<T*>& due, Before before,
                   Joins joins) {
    std::size_t had = work.size();
    T* now = work[current];
    std::erase_if(due, [&](T* item) {
        if (!before(now, item) || !joins(item)) return false;
        work.push_back(item);
        return true;
    });
    if (work.size() != had)
        std::sort(work.begin() + std::ptrdiff_t(current) + 1, work.end(), before);
}
}  // namespace

Scene::Scene(Engine& engine, std::string_view name)
    : engine_(&engine),
      name_(name),
      camera_(engine.screen()),
      physics_(std::make_unique<physics::PhysicsWorld>()) {
    objects_.reserve(512);
    delayed_.reserve(256);
    destroyQueue_.reserve(64);
    soundsDue_.reserve(64);
    running_.reserve(256);
    pickScratch_.reserve(64);
    bodiesDue_.reserve(512);
    sightDue_.reserve(512);
    sightWork_.reserve(512);
    startDue_.reserve(512);
    startWork_.reserve(512);
    fades_.reserve(64);
    enabled_.reserve(512);
}

Scene::~Scene() {
    // Routines first: their frames live in this scene's pool and may refer to its objects.
    for (auto& r : running_) r.handle.destroy();
    running_.clear();
    delayed_.clear();
    // The scene's sources go with it; their last sounds may play out.
    if (AudioSink* audio = engine_->services().audio)
        for (auto& o : objects_)
            for (AudioSource& a : o->audioSources()) audio->release(a.id());
    objects_.clear();
}

GameObject& Scene::createObject(std::string_view name) {
    auto object = std::make_unique<GameObject>(*this, name);
    GameObject& ref = *object;
    ref.setCreationIndex(nextCreationIndex_++);
    objects_.push_back(std::move(object));
    objectChanged(ref);
    return ref;
}

GameObject& Scene::instantiate(Template build, Vec3 position, float rotationDegrees) {
    GameObject& object = createObject("instance");
    build(object);
    object.transform().setPosition(position);
    object.transform().setRotation(rotationDegrees);
    if (!building_) {
        awakeObject(object);
        if (!object.audioSources().empty()) soundsDue_.push_back(object.handle());
    }
    return object;
}

void Scene::destroy(GameObject& object, float seconds) {
    if (!engine_->ownsObject(object.handle(), "Scene::destroy")) return;
    if (seconds <= 0) {
        if (!object.destroyed()) {
            object.markDestroyed();
            anyDestroyed_ = true;
            objectChanged(object);
        }
        return;
    }
    destroyQueue_.push_back({object.handle(), engine_->sceneTime() + double(seconds)});
}

GameObject* Scene::findWithTag(std::string_view tag) const {
    for (auto& o : objects_)
        if (!o->destroyed() && o->activeSelf() && o->tag() == tag) return o.get();
    return nullptr;
}

void Scene::setLayerCollision(int a, int b, bool collide) {
    if (physics_->layersCollide(a, b) == collide) return;
    physics_->setLayerCollision(a, b, collide);
    // A layer that met nothing may meet something now, or the other way round.
    for (auto& o : objects_)
        if (Collider2D* c = o->collider()) {
            c->classified = false;
            objectChanged(*o);
        }
}

bool Scene::layersCollide(int a, int b) const {
    return physics_->layersCollide(a, b);
}

std::optional<CastResult> Scene::circleCast(Vec2 origin, float radius, Vec2 direction,
                                            float distance, int layer) {
    syncBodies();
    auto hit =
        physics_->circleCast(origin.x, origin.y, radius, direction.x, direction.y, distance, layer);
    if (!hit) return std::nullopt;
    GameObject* object = ObjectHandle::unpack(hit->userData).get();
    if (!object) return std::nullopt;
    return CastResult{object, hit->fraction, {hit->pointX, hit->pointY}};
}

GameObject* Scene::pick(Vec2 p) {
    syncBodies();
    physics_->queryPoint(p.x, p.y, pickScratch_);
    GameObject* best = nullptr;
    int bestOrder = 0;
    auto consider = [&](GameObject* o) {
        if (!o || o->destroyed() || !o->activeSelf() || !o->takesTaps()) return;
        int order = o->sprite() ? o->sprite()->sortingOrder : 0;
        if (!best || order > bestOrder ||
            (order == bestOrder && o->creationIndex() > best->creationIndex())) {
            best = o;
            bestOrder = order;
        }
    };
    for (std::uint64_t id : pickScratch_) consider(ObjectHandle::unpack(id).get());
    for (auto& o : objects_) {
        Collider2D* c = o->collider();
        if (c && c->tapOnly && c->enabled() && c->contains(p)) consider(o.get());
    }
    return best;
}

void Scene::awakeObject(GameObject& object) {
    if (!object.activeSelf()) return;
    for (auto& b : object.behaviours()) b->awake();
}

void Scene::finishBuilding() {
    building_ = false;
    // Objects made by awake calls are awoken by instantiate itself, so walk only the first ones.
    std::size_t count = objects_.size();
    for (std::size_t i = 0; i < count; ++i) awakeObject(*objects_[i]);
}

void Scene::fadeStarted(GameObject& o) {
    if (o.image()->listed) return;
    o.image()->listed = true;
    fades_.push_back(&o);
}

void Scene::waitToStart(Behaviour& b) {
    if (b.waiting() || b.started()) return;
    b.setWaiting(true);
    startDue_.push_back(&b);
}

void Scene::runStart() {
    // Only behaviours that were made, enabled or whose object was activated since the last
    // start phase can start, so only those are looked at, in the order of a walk over every
    // object and its behaviours: an object is judged (active, not destroyed) when the walk
    // reaches it, and each of its behaviours then starts if it is enabled. Starts may create
    // objects or enable behaviours further on; those start in this same phase.
    if (startDue_.empty()) return;
    startWork_.swap(startDue_);
    std::sort(startWork_.begin(), startWork_.end(), startsBefore);
    const GameObject* reached = nullptr;
    bool reachedLive = false;
    for (std::size_t i = 0; i < startWork_.size(); ++i) {
        Behaviour& b = *startWork_[i];
        GameObject& o = b.gameObject();
        if (&o != reached) {
            reached = &o;
            reachedLive = !o.destroyed() && o.activeSelf();
        }
        b.setWaiting(false);
        // One that cannot start now waits again once it is enabled or its object activated.
        if (!reachedLive || b.started() || !b.enabled()) continue;
        b.markStarted();
        b.start();
        if (!startDue_.empty())
            takeLaterOnes(startWork_, i, startDue_, startsBefore, [](Behaviour*) { return true; });
    }
    startWork_.clear();
}

void Scene::behaviourEnabled(Behaviour& b, bool on) {
    enabledChanged_ = true;
    auto at = std::lower_bound(enabled_.begin(), enabled_.end(), &b, startsBefore);
    if (on) {
        waitToStart(b);
        if (at == enabled_.end() || *at != &b) enabled_.insert(at, &b);
    } else if (at != enabled_.end() && *at == &b) {
        enabled_.erase(at);
    }
}

void Scene::runUpdate() {
    // The walk over every object and its behaviours, made only over the enabled behaviours:
    // an object is judged (not destroyed, active) when the walk reaches it, objects made during
    // the walk wait for the next frame, and a behaviour switched on or off during it counts
    // when the walk comes to its place.
    std::uint64_t madeBefore = nextCreationIndex_;
    const GameObject* reached = nullptr;
    bool reachedLive = false;
    enabledChanged_ = false;
    for (std::size_t i = 0; i < enabled_.size(); ++i) {
        Behaviour& b = *enabled_[i];
        GameObject& o = b.gameObject();
        if (o.creationIndex() >= madeBefore) break;
        if (&o != reached) {
            reached = &o;
            reachedLive = !o.destroyed() && o.activeSelf();
        }
        if (!reachedLive || !b.enabled() || !o.activeSelf()) continue;
        // A behaviour enabled since the start phase (by a tap) starts before its first update.
        if (!b.started()) {
            b.markStarted();
            b.start();
        }
        b.update();
        if (enabledChanged_) {
            enabledChanged_ = false;
            i = std::size_t(std::upper_bound(enabled_.begin(), enabled_.end(), &b, startsBefore) -
                            enabled_.begin()) -
                1;
        }
    }
}

void Scene::deliverTap(GameObject& target) {
    for (std::size_t k = 0; k < target.behaviours().size(); ++k) {
        Behaviour& b = *target.behaviours()[k];
        if (b.enabled() && target.activeSelf() && !target.destroyed()) b.onTap();
    }
}

void Scene::deliverFocus(bool focused) {
    std::size_t count = objects_.size();
    for (std::size_t i = 0; i < count; ++i) {
        GameObject& o = *objects_[i];
        if (o.destroyed() || !o.activeSelf()) continue;
        for (std::size_t k = 0; k < o.behaviours().size(); ++k) {
            Behaviour& b = *o.behaviours()[k];
            if (b.enabled()) b.onApplicationFocus(focused);
        }
    }
}

void Scene::scheduleCall(Behaviour& owner, BoundCall<> call, float seconds) {
    if (!engine_->ownsObject(owner.gameObject().handle(), "Behaviour::invoke")) return;
    call.bindOwner(owner.gameObject().handle());
    delayed_.push_back({call, engine_->sceneTime() + double(seconds)});
}

void Scene::startRoutine(Behaviour& owner, Routine routine) {
    // Another engine's routine ends here, with the Routine that holds it.
    if (!engine_->ownsObject(owner.gameObject().handle(), "Behaviour::startRoutine")) return;
    Routine::Handle h = routine.release();
    if (!h) return;
    if (h.done()) {
        h.destroy();
        return;
    }
    running_.push_back({h, owner.gameObject().handle()});
}

void Scene::runDelayed() {
    double now = engine_->sceneTime();
    // Calls due now run in the order they were asked for; calls they schedule wait at least
    // until the next frame.
    std::size_t count = delayed_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (delayed_[i].due - dueSlack <= now) {
            BoundCall<> call = delayed_[i].call;
            delayed_[i].due = -1;
            call();
        }
    }
    std::erase_if(delayed_, [](const DelayedCall& c) { return c.due < 0 || !c.call.alive(); });

    for (std::size_t i = 0; i < destroyQueue_.size(); ++i) {
        if (destroyQueue_[i].due - dueSlack <= now) {
            if (GameObject* o = destroyQueue_[i].object.get()) destroy(*o);
            destroyQueue_[i].due = -1;
        }
    }
    std::erase_if(destroyQueue_, [](const DelayedDestroy& d) { return d.due < 0; });

    // Fades are independent of each other, so their order does not matter.
    std::erase_if(fades_, [&](GameObject* o) {
        Image& image = *o->image();
        image.advance(engine_->deltaTime());
        if (image.fading()) return false;
        image.listed = false;
        return true;
    });

    resumeRoutines(false);
}

void Scene::resumeRoutines(bool endOfFrame) {
    double now = engine_->sceneTime();
    std::uint64_t frame = engine_->frame();
    std::size_t count = running_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Running& r = running_[i];
        if (!r.handle) continue;
        GameObject* owner = r.owner.get();
        if (!owner || owner->destroyed() || !owner->activeSelf()) {
            r.handle.destroy();
            r.handle = {};
            continue;
        }
        RoutineWait& w = r.handle.promise().wait;
        bool due = false;
        switch (w.kind) {
            case RoutineWait::Kind::Seconds:
                due = !endOfFrame && w.resumeAt - dueSlack <= now;
                break;
            case RoutineWait::Kind::NextFrame:
                due = !endOfFrame && frame > w.frameIssued;
                break;
            case RoutineWait::Kind::EndOfFrame:
                due = endOfFrame;
                break;
            case RoutineWait::Kind::Until:
                due = !endOfFrame && frame > w.frameIssued && w.predicate(w.predicateContext);
                break;
            case RoutineWait::Kind::Ready:
                due = true;
                break;
        }
        if (!due) continue;
        w.kind = RoutineWait::Kind::Ready;
        Routine::Handle h = r.handle;
        h.resume();
        // running_ may have grown (and moved) while the routine ran.
        if (h.done()) {
            h.destroy();
            running_[i].handle = {};
        }
    }
    std::erase_if(running_, [](const Running& r) { return !r.handle; });
}

void Scene::startInstanceSounds() {
    for (ObjectHandle h : soundsDue_) {
        GameObject* o = h.get();
        if (o && !o->destroyed() && o->activeSelf())
            for (AudioSource& a : o->audioSources()) a.ownerActivated(true);
    }
    soundsDue_.clear();
}

void Scene::runEndOfFrame() {
    resumeRoutines(true);
}

void Scene::objectActivated(GameObject& object, bool active) {
    ++activations_;
    // An instance activated or put away before its sounds were due is handled here instead.
    std::erase(soundsDue_, object.handle());
    objectChanged(object);
    if (active)
        for (auto& b : object.behaviours()) waitToStart(*b);
    for (AudioSource& a : object.audioSources()) a.ownerActivated(active);
    if (!active && object.sprite()) object.sprite()->wasVisible = false;
}

void Scene::objectChanged(GameObject& o) {
    if (!o.bodyDue) {
        o.bodyDue = true;
        bodiesDue_.push_back(&o);
    }
    markSightDue(o);
    o.transform().markListed();
}

void Scene::markSightDue(GameObject& o) {
    if (o.sightDue) return;
    o.sightDue = true;
    sightDue_.push_back(&o);
}

void Scene::syncBodies() {
    // A newly named layer meets every layer until the matrix says otherwise.
    if (int named = engine_->layerCount(); named != classifiedLayerCount_) {
        classifiedLayerCount_ = named;
        for (auto& o : objects_)
            if (Collider2D* c = o->collider()) {
                c->classified = false;
                objectChanged(*o);
            }
    }
    if (bodiesDue_.empty()) return;
    // In the order of the scene's objects, as Box2D hears of them (its pairs come in that order).
    std::sort(bodiesDue_.begin(), bodiesDue_.end(), createdBefore);
    for (GameObject* o : bodiesDue_) {
        o->bodyDue = false;
        o->transform().listAgain();
        syncBody(*o);
    }
    bodiesDue_.clear();
}

void Scene::syncBody(GameObject& o) {
    Collider2D* c = o.collider();
    if (!c) return;
    if (!c->classified) {
        // Decided again whenever the collider's layer or the matrix changes.
        c->classified = true;
        bool meets = false;
        for (int other = 0; other < classifiedLayerCount_ && !meets; ++other)
            meets = physics_->layersCollide(o.layer(), other);
        c->tapOnly = !meets;
        if (c->tapOnly && c->bodyId != UINT32_MAX) {
            physics_->destroyBody(physics::BodyId{c->bodyId});
            c->bodyId = UINT32_MAX;
            c->inWorld = false;
        }
    }
    if (c->tapOnly) return;
    bool inWorld = !o.destroyed() && o.activeSelf() && c->enabled();
    Transform& t = o.transform();
    Vec3 s = t.localScale();
    auto shape = [&]() -> physics::Shape {
        if (c->isBox())
            return physics::BoxShape{c->size.x * 0.5f * std::fabs(s.x),
                                     c->size.y * 0.5f * std::fabs(s.y), c->offset.x * s.x,
                                     c->offset.y * s.y};
        return physics::CircleShape{c->radius * std::max(std::fabs(s.x), std::fabs(s.y)),
                                    c->offset.x * s.x, c->offset.y * s.y};
    };
    Vec3 p = t.position();
    float angle = t.rotation() * degToRad;
    if (c->bodyId == UINT32_MAX) {
        if (!inWorld) return;
        physics::BodyDef def;
        def.shape = shape();
        def.layer = o.layer();
        def.userData = o.handle().packed();
        def.swept = c->swept;
        def.x = p.x;
        def.y = p.y;
        def.angleRadians = angle;
        c->bodyId = physics_->createBody(def).value;
        c->shapeDirty = false;
        c->inWorld = true;
        t.markSynced();
        return;
    }
    physics::BodyId id{c->bodyId};
    if (inWorld != c->inWorld) {
        physics_->setEnabled(id, inWorld);
        c->inWorld = inWorld;
        if (inWorld) {
            physics_->teleport(id, p.x, p.y, angle);
            t.markSynced();
        }
    }
    if (!inWorld) return;
    if (c->shapeDirty) {
        physics_->setShape(id, shape());
        physics_->setLayer(id, o.layer());
        c->shapeDirty = false;
    }
    if (t.changedSinceSync()) {
        if (t.jumpedSinceSync()) {
            Vec3 from = t.sweepStart();
            physics_->teleport(id, from.x, from.y, t.sweepStartRotation() * degToRad);
        }
        physics_->setTransform(id, p.x, p.y, angle);
        t.markSynced();
    }
}

namespace {
// Whether an object still stands where the step found it touching another. One that an earlier
// contact of the same step parked, switched off or destroyed (a bullet spent on the first shape
// of its path, a shape a bullet already took) takes no further contact from that step.
bool stillInTouch(GameObject* o) {
    if (!o || o->destroyed() || !o->activeSelf()) return false;
    Collider2D* c = o->collider();
    return c && c->enabled() && !o->transform().jumpedSinceSync();
}
}  // namespace

void Scene::runPhysics(float dt) {
    syncBodies();
    physics_->step(dt);
    // Contacts come in the order they happened within the step.
    for (const physics::ContactPair& pair : physics_->beginContacts()) {
        GameObject* a = ObjectHandle::unpack(pair.a).get();
        GameObject* b = ObjectHandle::unpack(pair.b).get();
        if (!stillInTouch(a) || !stillInTouch(b)) continue;
        for (int side = 0; side < 2; ++side) {
            GameObject* self = side == 0 ? a : b;
            GameObject* other = side == 0 ? b : a;
            if (self->destroyed() || !self->activeSelf()) continue;
            for (std::size_t k = 0; k < self->behaviours().size(); ++k)
                self->behaviours()[k]->onTriggerEnter(*other);
        }
    }
}

void Scene::runVisibility() {
    float hw = camera_.halfWidth(), hh = camera_.halfHeight();
    Vec3 c = camera_.position;
    if (!sightKnown_ || c.x != sightX_ || c.y != sightY_ || hw != sightHalfWidth_ ||
        hh != sightHalfHeight_) {
        // The view itself moved or changed size: any sprite may have left it.
        sightKnown_ = true;
        sightX_ = c.x;
        sightY_ = c.y;
        sightHalfWidth_ = hw;
        sightHalfHeight_ = hh;
        for (auto& o : objects_)
            if (o->sprite()) markSightDue(*o);
    }
    if (sightDue_.empty()) return;
    // Only sprites whose object changed since the last test can have left the view. They are
    // tested in the scene's order; objects made during the test wait for the next one.
    sightWork_.swap(sightDue_);
    std::sort(sightWork_.begin(), sightWork_.end(), createdBefore);
    std::uint64_t madeBefore = nextCreationIndex_;
    for (std::size_t i = 0; i < sightWork_.size(); ++i) {
        GameObject& o = *sightWork_[i];
        o.sightDue = false;
        o.transform().listAgain();
        SpriteRenderer* s = o.sprite();
        if (!s || o.destroyed() || !o.activeSelf()) continue;
        bool visible = false;
        if (s->enabled()) {
            Vec2 size = s->boundsSize();
            Vec2 at = s->boundsCenter();
            visible = std::fabs(at.x - c.x) <= hw + size.x * 0.5f &&
                      std::fabs(at.y - c.y) <= hh + size.y * 0.5f;
        }
        if (s->wasVisible && !visible) {
            s->wasVisible = false;
            for (std::size_t k = 0; k < o.behaviours().size(); ++k)
                o.behaviours()[k]->onBecameInvisible();
            if (!sightDue_.empty())
                takeLaterOnes(sightWork_, i, sightDue_, createdBefore, [&](GameObject* later) {
                    return later->creationIndex() < madeBefore;
                });
        } else {
            s->wasVisible = visible;
        }
    }
    sightWork_.clear();
}

void Scene::flushDestroyed() {
    if (!anyDestroyed_) return;
    anyDestroyed_ = false;
    for (auto& o : objects_) {
        if (!o->destroyed()) continue;
        if (Collider2D* c = o->collider(); c && c->bodyId != UINT32_MAX)
            physics_->destroyBody(physics::BodyId{c->bodyId});
        for (AudioSource& a : o->audioSources()) {
            if (a.enabled() && o->activeSelf()) a.stop();
            engine_->services().audio->release(a.id());
        }
    }
    auto gone = [](const GameObject* o) { return o->destroyed(); };
    std::erase_if(bodiesDue_, gone);
    std::erase_if(sightDue_, gone);
    std::erase_if(fades_, gone);
    std::erase_if(startDue_, [](const Behaviour* b) { return b->gameObject().destroyed(); });
    std::erase_if(enabled_, [](const Behaviour* b) { return b->gameObject().destroyed(); });
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->destroyed(); });
}

InputField* Scene::focusedField() const {
    for (auto& o : objects_)
        if (o->activeSelf() && o->inputField() && o->inputField()->focused())
            return o->inputField();
    return nullptr;
}

Dropdown* Scene::openDropdown() const {
    for (auto& o : objects_)
        if (o->activeSelf() && o->dropdown() && o->dropdown()->expanded()) return o->dropdown();
    return nullptr;
}

}  // namespace qv
