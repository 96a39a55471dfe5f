/*
 * Builds a scene object out of optional components and keeps the scene and the engine informed
 * about it. The constructor enters the object in the engine's table and the destructor takes it
 * out, so both scene and engine must outlive it. Each add function makes its component in place,
 * attaches it to its owner and then fills it in. Changes to colliders, layer, active flag and
 * behaviours are reported to the scene once the new state is stored.
 */
#include "platform/game_object.hpp"

#include <string>

#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "platform/services/log.hpp"

namespace qv {

// The table and the transform are both given this address, so the object has to stay where it was
// made.
GameObject::GameObject(Scene& scene, std::string_view name)
    : scene_(&scene), name_(name), handle_(scene.engine().objects().add(this)) {
    transform_.attach(this);
}

// Relies on attach() having set the owner, which the GameObject constructor does.
void Transform::tellOwner() {
    owner_->scene().objectChanged(*owner_);
}

GameObject::~GameObject() {
    // Runs before the members are destroyed, so a behaviour's destructor finds the handle already
    // removed.
    scene_->engine().objects().remove(handle_);
}

void GameObject::setLayer(int layer) {
    if (layer == layer_) return;
    if (layer < 0 || layer >= 32) {
        scene_->engine().log().error("object \"" + name_ + "\" cannot take layer " +
                                     std::to_string(layer) + "; it stays on layer \"" +
                                     std::string(scene_->engine().layerName(layer_)) + "\"");
        return;
    }
    layer_ = layer;
    // Without a collider the number alone is stored; adding one later reports the object anyway.
    if (collider_) {
        collider_->shapeDirty = true;
        collider_->classified = false;
        scene_->objectChanged(*this);
    }
}

void GameObject::setActive(bool active) {
    // Setting the same state again is not reported, so the scene hears of real changes only.
    if (active == active_) return;
    active_ = active;
    scene_->objectActivated(*this, active);
}

SpriteRenderer& GameObject::addSprite(PictureId picture, Vec2 size, Color color, int order) {
    // emplace() ends a sprite the object already had, so a second call starts from defaults. The
    // other optional components behave alike.
    sprite_.emplace();
    sprite_->attach(this);
    sprite_->picture = picture;
    sprite_->setSize(size);
    sprite_->color = color;
    sprite_->sortingOrder = order;
    return *sprite_;
}

Collider2D& GameObject::addCircleCollider(float radius) {
    collider_.emplace();
    collider_->attach(this);
    collider_->kind = Collider2D::Kind::Circle;
    collider_->radius = radius;
    scene_->objectChanged(*this);
    return *collider_;
}

Collider2D& GameObject::addBoxCollider(Vec2 size) {
    // Box and circle share one slot: adding either replaces the other.
    collider_.emplace();
    collider_->attach(this);
    collider_->kind = Collider2D::Kind::Box;
    collider_->size = size;
    scene_->objectChanged(*this);
    return *collider_;
}

AudioSource& GameObject::addAudio(ClipId clip, bool enabled, bool loop) {
    // Grows by four places at a time. Growing moves the sources, so references from earlier calls
    // end; reserveAudio() beforehand avoids that.
    if (audio_.capacity() == audio_.size()) audio_.reserve(audio_.size() + 4);
    AudioSource& a = audio_.emplace_back();
    a.attach(this, scene_->engine().nextAudioSourceId());
    a.clip = clip;
    a.loop = loop;
    a.setEnabledSilently(enabled);
    return a;
}

TextLabel& GameObject::addText(std::string_view text, float fontSize, Color color) {
    text_.emplace();
    text_->attach(this);
    text_->text = text;
    text_->fontSize = fontSize;
    text_->color = color;
    return *text_;
}

Image& GameObject::addImage(Color color, bool fullScreen) {
    image_.emplace();
    image_->attach(this);
    image_->color = color;
    image_->fullScreen = fullScreen;
    return *image_;
}

Dropdown& GameObject::addDropdown() {
    dropdown_.emplace();
    dropdown_->attach(this);
    return *dropdown_;
}

InputField& GameObject::addInputField() {
    input_.emplace();
    input_->attach(this);
    return *input_;
}

// Looks at neither the collider nor the active flag.
bool GameObject::takesTaps() const {
    if (dropdown_ || input_) return true;
    for (auto& b : behaviours_)
        if (b->enabled() && b->handlesTaps()) return true;
    return false;
}

void GameObject::adoptBehaviour(std::unique_ptr<Behaviour> b, bool handlesTaps) {
    // The size before the push is the index the behaviour is about to get, 0 for the first.
    b->attach(this, handlesTaps, behaviours_.size());
    behaviours_.push_back(std::move(b));
    // Goes through the list because `b` is empty after the move. The behaviour itself has not
    // moved, so addBehaviour() can still return its reference.
    scene_->behaviourEnabled(*behaviours_.back(), behaviours_.back()->enabled());
}

}  // namespace qv
