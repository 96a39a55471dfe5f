#pragma once
#include <cstdint>

#include "platform/content_id.hpp"

namespace qv {

class GameObject;

// Plays one clip through the engine's audio sink. A source that plays on enable starts its clip
// each time it is enabled on an active object; disabling it stops the clip.
class AudioSource {
  public:
    ClipId clip;
    bool playOnEnable = true;
    bool loop = false;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Starts the clip from its beginning (also on a disabled source, as the game's buttons expect).
    void play();
    void stop();

    GameObject& gameObject() const { return *owner_; }
    std::uint64_t id() const { return id_; }

    // Engine side.
    void attach(GameObject* owner, std::uint64_t id) {
        owner_ = owner;
        id_ = id;
    }
    // Called when the owning object is activated or deactivated.
    void ownerActivated(bool active);
    // The initial state of a source made by a template; plays nothing.
    void setEnabledSilently(bool on) { enabled_ = on; }

  private:
    GameObject* owner_ = nullptr;
    std::uint64_t id_ = 0;
    bool enabled_ = true;
    // Started and not stopped since (an effect that ended by itself still counts).
    bool playing_ = false;
};

}  // namespace qv
