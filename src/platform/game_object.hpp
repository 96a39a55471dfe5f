#pragma once
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/audio_source.hpp"
#include "platform/behaviour.hpp"
#include "platform/collider.hpp"
#include "platform/dropdown.hpp"
#include "platform/handle.hpp"
#include "platform/image.hpp"
#include "platform/input_field.hpp"
#include "platform/sprite_renderer.hpp"
#include "platform/text_label.hpp"
#include "platform/transform.hpp"

namespace qv {

class Scene;

// One object of a scene: a name, a tag, a physics layer, an active flag, a transform and its
// components. Components are added while a template builds the object; behaviours last.
class GameObject {
  public:
    GameObject(Scene& scene, std::string_view name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    const std::string& tag() const { return tag_; }
    void setTag(std::string_view tag) { tag_ = tag; }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    // A layer outside 0..31 (Engine::noLayer) is refused with an error line; the object keeps
    // its layer.
    void setLayer(int layer);

    bool activeSelf() const { return active_; }
    void setActive(bool active);
    bool destroyed() const { return destroyed_; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return *scene_; }
    ObjectHandle handle() const { return handle_; }

    // Components; each returns null when the object has none.
    SpriteRenderer* sprite() { return sprite_ ? &*sprite_ : nullptr; }
    Collider2D* collider() { return collider_ ? &*collider_ : nullptr; }
    AudioSource* audio() { return audio_.empty() ? nullptr : &audio_.front(); }
    std::span<AudioSource> audioSources() { return audio_; }
    TextLabel* text() { return text_ ? &*text_ : nullptr; }
    Image* image() { return image_ ? &*image_ : nullptr; }
    Dropdown* dropdown() { return dropdown_ ? &*dropdown_ : nullptr; }
    InputField* inputField() { return input_ ? &*input_ : nullptr; }

    template <class T>
    T* getBehaviour() const {
        for (auto& b : behaviours_)
            if (auto* t = dynamic_cast<T*>(b.get())) return t;
        return nullptr;
    }
    std::span<const std::unique_ptr<Behaviour>> behaviours() const { return behaviours_; }
    // Whether a tap on this object's collider does something here: an enabled behaviour with a
    // tap handler, a dropdown or an input field.
    bool takesTaps() const;

    // Building (templates and scene content).
    SpriteRenderer& addSprite(PictureId picture, Vec2 size, Color color, int order = 0);
    Collider2D& addCircleCollider(float radius);
    Collider2D& addBoxCollider(Vec2 size);
    // `enabled` false: the source waits silent until the game enables it.
    AudioSource& addAudio(ClipId clip, bool enabled, bool loop = false);
    TextLabel& addText(std::string_view text, float fontSize, Color color = {});
    Image& addImage(Color color, bool fullScreen = true);
    Dropdown& addDropdown();
    InputField& addInputField();
    template <class T, class... Args>
    T& addBehaviour(Args&&... args) {
        auto b = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *b;
        // A class that overrides onTap names it as its own (or a base's) member, not
        // Behaviour's.
        constexpr bool handlesTaps = !std::is_same_v<decltype(&T::onTap), void (Behaviour::*)()>;
        adoptBehaviour(std::move(b), handlesTaps);
        return ref;
    }
    void reserveAudio(std::size_t n) { audio_.reserve(n); }

    // Engine side.
    void markDestroyed() { destroyed_ = true; }
    // On the scene's lists of objects whose body to place again and whose sprite to test
    // against the view again.
    bool bodyDue = false;
    bool sightDue = false;
    std::uint64_t creationIndex() const { return creationIndex_; }
    void setCreationIndex(std::uint64_t i) { creationIndex_ = i; }

  private:
    void adoptBehaviour(std::unique_ptr<Behaviour> b, bool handlesTaps);

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool active_ = true;
    bool destroyed_ = false;
    ObjectHandle handle_;
    std::uint64_t creationIndex_ = 0;
    Transform transform_;
    std::optional<SpriteRenderer> sprite_;
    std::optional<Collider2D> collider_;
    std::vector<AudioSource> audio_;
    std::optional<TextLabel> text_;
    std::optional<Image> image_;
    std::optional<Dropdown> dropdown_;
    std::optional<InputField> input_;
    std::vector<std::unique_ptr<Behaviour>> behaviours_;
};

}  // namespace qv
