#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bound_call.hpp"
#include "platform/camera.hpp"
#include "platform/game_object.hpp"
#include "platform/routine.hpp"

namespace qv {

class Engine;
namespace physics {
class PhysicsWorld;
}

// A template builds one kind of object (a shape, a bullet, an explosion) into a fresh object.
using Template = void (*)(GameObject&);

// What a circle cast found.
struct CastResult {
    GameObject* object = nullptr;
    float fraction = 0;
    Vec2 point{};
};

// One loaded scene: its objects, its camera, its physics world, and the delayed calls and
// routines of its behaviours, which all end with it.
class Scene {
  public:
    Scene(Engine& engine, std::string_view name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    Engine& engine() const { return *engine_; }
    Camera& mainCamera() { return camera_; }

    // Building. Objects made while the scene is built get awake once it is complete; objects
    // made later (instantiate) get it at once, and their audio sources that play on enable
    // start late in the same frame if the instance is still active then (a pool that puts its
    // new objects away at once stays silent).
    GameObject& createObject(std::string_view name);
    GameObject& instantiate(Template build, Vec3 position, float rotationDegrees = 0);
    // Destroys the object at the end of this frame, or after `seconds` of game time.
    void destroy(GameObject& object, float seconds = 0);

    // The first active object with this tag, in creation order.
    GameObject* findWithTag(std::string_view tag) const;

    // The object the back key taps (Escape on a desktop, the back button of a phone): the
    // scene's way back, such as its back arrow. A scene without one ignores the key.
    void setBackButton(GameObject& object) { backButton_ = object.handle(); }
    GameObject* backButton() const { return backButton_.get(); }
    std::span<const std::unique_ptr<GameObject>> objects() const { return objects_; }

    // Physics queries and layers. Existing colliders follow a change of the matrix (and of
    // their own layer): one whose layer meets no layer only takes taps and stays out of the
    // physics world; one that meets some layer is in it.
    void setLayerCollision(int layerA, int layerB, bool collide);
    bool layersCollide(int layerA, int layerB) const;
    // Sweeps a circle from `origin` along `direction` over `distance` against the colliders of
    // one layer; the nearest one touched.
    std::optional<CastResult> circleCast(Vec2 origin, float radius, Vec2 direction, float distance,
                                         int layer);
    // The front-most enabled collider under a world point (highest sorting order, then the most
    // recently made object) among those whose object takes taps (see GameObject::takesTaps), or
    // null. A collider that does nothing with a tap does not hide the ones behind it.
    GameObject* pick(Vec2 worldPoint);

    // Engine side: the phases of a frame.
    void finishBuilding();
    void runStart();
    void runUpdate();
    void runDelayed();
    void runPhysics(float dt);
    void runVisibility();
    // Starts the sounds of instances made this frame that are still active (see instantiate).
    void startInstanceSounds();
    void runEndOfFrame();
    void flushDestroyed();
    void deliverTap(GameObject& target);
    void deliverFocus(bool focused);
    void scheduleCall(Behaviour& owner, BoundCall<> call, float seconds);
    void startRoutine(Behaviour& owner, Routine routine);
    void objectActivated(GameObject& object, bool active);
    // How many times an object of the scene was switched on or off: a reader that keeps the
    // active ones among some objects can tell that none changed since it last looked.
    std::uint64_t activations() const { return activations_; }
    // Something that decides where the object's body stands or whether its sprite is in view
    // changed (its transform, activation, collider, layer, sprite): the next body sync and the
    // next visibility test look at it. Objects that did not change are not looked at.
    void objectChanged(GameObject& object);
    // A behaviour that may start at the next start phase (made, enabled, or its object
    // activated); the phase takes them in the order of their objects, then of the behaviours.
    void waitToStart(Behaviour& behaviour);
    // A behaviour was made or switched on or off: the update phase walks the enabled ones.
    void behaviourEnabled(Behaviour& behaviour, bool enabled);
    // The object's image began a fade, which each step advances until it is over.
    void fadeStarted(GameObject& object);
    RoutinePool& routinePool() { return routines_; }
    InputField* focusedField() const;
    Dropdown* openDropdown() const;
    std::size_t runningRoutines() const { return running_.size(); }
    std::size_t pendingCalls() const { return delayed_.size(); }

  private:
    void syncBodies();
    void syncBody(GameObject& object);
    void markSightDue(GameObject& object);
    void awakeObject(GameObject& object);
    void resumeRoutines(bool endOfFrame);

    Engine* engine_;
    std::string name_;
    Camera camera_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    bool building_ = true;
    ObjectHandle backButton_;
    std::uint64_t nextCreationIndex_ = 0;
    std::uint64_t activations_ = 0;
    std::unique_ptr<physics::PhysicsWorld> physics_;
    std::vector<std::uint64_t> pickScratch_;
    int classifiedLayerCount_ = 0;  // named layers when the colliders' kinds were last decided

    struct DelayedCall {
        BoundCall<> call;
        double due;
    };
    std::vector<DelayedCall> delayed_;
    struct DelayedDestroy {
        ObjectHandle object;
        double due;
    };
    std::vector<DelayedDestroy> destroyQueue_;
    std::vector<ObjectHandle> soundsDue_;
    bool anyDestroyed_ = false;

    RoutinePool routines_;
    struct Running {
        Routine::Handle handle;
        ObjectHandle owner;
    };
    std::vector<Running> running_;

    // What changed since each phase last looked, in no order until the phase sorts it.
    std::vector<GameObject*> bodiesDue_;
    std::vector<GameObject*> sightDue_;
    std::vector<GameObject*> sightWork_;
    std::vector<Behaviour*> startDue_;
    std::vector<Behaviour*> startWork_;
    std::vector<GameObject*> fades_;
    // The enabled behaviours in start order; the update phase walks these.
    std::vector<Behaviour*> enabled_;
    bool enabledChanged_ = false;
    // The view the sprites were last tested against; a change of it tests them all.
    bool sightKnown_ = false;
    float sightX_ = 0, sightY_ = 0, sightHalfWidth_ = 0, sightHalfHeight_ = 0;
};

}  // namespace qv
