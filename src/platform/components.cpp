// The small amount of logic the component types carry: bounds, enabling, fades and widget edits.
#include <algorithm>
#include <cmath>

#include "platform/audio_sink.hpp"
#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "platform/scene.hpp"

namespace qv {

void SpriteRenderer::setEnabled(bool on) {
    // An unchanged value returns here, so the scene hears only of real switches; setSize has no
    // such check and reports each call.
    if (on == enabled_) return;
    enabled_ = on;
    owner_->scene().objectChanged(*owner_);
}

void SpriteRenderer::setSize(Vec2 size) {
    size_ = size;
    owner_->scene().objectChanged(*owner_);
}

// Gives the upright box around the turned rectangle: a 4 by 2 sprite at 90 degrees yields 2 by 4.
// The absolute values keep mirrored scales and negative sines from shrinking it.
Vec2 SpriteRenderer::boundsSize() const {
    Vec3 s = owner_->transform().localScale();
    float w = size_.x * std::fabs(s.x), h = size_.y * std::fabs(s.y);
    float r = owner_->transform().rotation() * degToRad;
    float c = std::fabs(std::cos(r)), sn = std::fabs(std::sin(r));
    return {w * c + h * sn, w * sn + h * c};
}

Vec2 SpriteRenderer::boundsCenter() const {
    Vec3 p = owner_->transform().position();
    return {p.x, p.y};
}

void Collider2D::setEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    owner_->scene().objectChanged(*owner_);
}

bool Collider2D::contains(Vec2 p) const {
    const Transform& t = owner_->transform();
    Vec3 at = t.position(), s = t.localScale();
    // Turning the point back by the object's angle lets the tests below use unrotated shapes. The
    // offset comes off afterwards, so it turns with the object, and its signed scale mirrors it
    // too.
    Vec2 local = rotateVector({p.x - at.x, p.y - at.y}, -t.rotation());
    local.x -= offset.x * s.x;
    local.y -= offset.y * s.y;
    if (kind == Kind::Circle) {
        // A circle stays round under uneven scale by taking the larger axis: radius 0.5 at scale
        // (2, 3) tests against 1.5.
        float r = radius * std::max(std::fabs(s.x), std::fabs(s.y));
        return local.x * local.x + local.y * local.y <= r * r;
    }
    return std::fabs(local.x) <= size.x * 0.5f * std::fabs(s.x) &&
           std::fabs(local.y) <= size.y * 0.5f * std::fabs(s.y);
}

void AudioSource::setEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    // On an inactive object only the flag changes; ownerActivated reads it later and starts the
    // clip then.
    if (!owner_->activeSelf()) return;
    if (on && playOnEnable)
        play();
    else if (!on)
        stop();
}

void AudioSource::play() {
    Engine& engine = owner_->scene().engine();
    engine.services().audio->play(id_, clip, loop);
    playing_ = true;
    engine.trace().event("sound").field("clip", clip.name).field("action", "start");
}

void AudioSource::stop() {
    if (!playing_) return;
    playing_ = false;
    Engine& engine = owner_->scene().engine();
    engine.services().audio->stop(id_);
    engine.trace().event("sound").field("clip", clip.name).field("action", "stop");
}

void AudioSource::ownerActivated(bool active) {
    if (!enabled_) return;
    if (active && playOnEnable)
        play();
    else if (!active)
        stop();
}

void Image::crossFadeAlpha(float target, float seconds) {
    // advance divides by the duration, so a time of zero or less is applied at once.
    if (seconds <= 0) {
        setAlpha(target);
        return;
    }
    // Starting from the present alpha lets a new fade take over from a running one without a jump.
    fadeFrom_ = color.a;
    fadeTo_ = target;
    fadeElapsed_ = 0;
    fadeDuration_ = seconds;
    fading_ = true;
    owner_->scene().fadeStarted(*owner_);
}

void Image::advance(float dt) {
    if (!fading_) return;
    fadeElapsed_ += dt;
    // Fading from 1 to 0 over 2 seconds, 0.5 seconds in gives k 0.25 and alpha 0.75. The cap keeps
    // a long frame from overshooting the target.
    float k = std::min(fadeElapsed_ / fadeDuration_, 1.0f);
    color.a = fadeFrom_ + (fadeTo_ - fadeFrom_) * k;
    if (k >= 1.0f) fading_ = false;
}

void Dropdown::setValue(int v) {
    // With three options, 7 becomes 2. With none, v is kept as given, because clamp needs an upper
    // bound no lower than its lower one.
    if (!options.empty()) v = std::clamp(v, 0, int(options.size()) - 1);
    if (v == value_) return;
    // Value and caption change before the listener runs, so it sees the new state.
    value_ = v;
    refreshShownValue();
    listener_(*this);
}

void Dropdown::refreshShownValue() {
    if (captionText && value_ >= 0 && value_ < int(options.size()))
        captionText->text = options[std::size_t(value_)];
}

void Dropdown::onValueChanged(BoundCall<Dropdown&> listener) {
    listener.bindOwner(listener.target()->gameObject().handle());
    listener_ = listener;
}

Vec2 Dropdown::drawnSize() const {
    Vec3 s = owner_->transform().localScale();
    return {size.x * std::fabs(s.x), size.y * std::fabs(s.y)};
}

int Dropdown::rowAt(Vec2 p) const {
    Vec3 c = owner_->transform().position();
    Vec2 box = drawnSize();
    float left = c.x - box.x * 0.5f, right = c.x + box.x * 0.5f;
    if (p.x < left || p.x > right) return -1;
    // Rows open downwards from the bottom edge of the closed box.
    float top = c.y - box.y * 0.5f;
    float k = (top - p.y) / box.y;
    // Each row is as tall as the box: height 2, bottom edge at 5 and a tap at 1.5 give 1.75, row
    // 1. Negative k must go first, since int(-0.5) is 0.
    if (k < 0 || k >= float(options.size())) return -1;
    return int(k);
}

void Dropdown::tapWhileOpen(Vec2 p) {
    int row = rowAt(p);
    // The list closes even on a miss, and before setValue can call the listener.
    expanded_ = false;
    if (row >= 0) setValue(row);
}

void InputField::setText(std::string_view t) {
    if (t == text_) return;
    text_ = t;
    valueListener_(text_);
}

void InputField::onValueChanged(BoundCall<const std::string&> listener) {
    listener.bindOwner(listener.target()->gameObject().handle());
    valueListener_ = listener;
}

void InputField::onEndEdit(BoundCall<const std::string&> listener) {
    listener.bindOwner(listener.target()->gameObject().handle());
    endListener_ = listener;
}

void InputField::endEdit() {
    if (!focused_) return;
    focused_ = false;
    endListener_(text_);
}

void InputField::type(std::string_view utf8) {
    std::string next = text_;
    for (char c : utf8) {
        // A minus counts only as the first character: typing "-1a2-" into an empty field gives
        // "-12".
        if (content == Content::IntegerNumber && !(c >= '0' && c <= '9') &&
            !(c == '-' && next.empty()))
            continue;
        next.push_back(c);
    }
    if (characterLimit > 0 && cutToLimit) {
        next = cutToLimit(next, characterLimit);
    } else if (characterLimit > 0) {
        // Cut at a whole character: count UTF-8 lead bytes.
        std::size_t chars = 0, i = 0;
        for (; i < next.size(); ++i) {
            // Stopping at the first lead byte past the limit leaves i at the end of the last whole
            // character.
            if ((static_cast<unsigned char>(next[i]) & 0xC0) != 0x80) {
                if (chars == characterLimit) break;
                ++chars;
            }
        }
        next.resize(i);
    }
    setText(next);
}

void InputField::backspace() {
    if (text_.empty()) return;
    std::string next = text_;
    // Steps back over continuation bytes, then drops the lead byte too, so a two-byte letter goes
    // in one press.
    std::size_t i = next.size();
    while (i > 0 && (static_cast<unsigned char>(next[i - 1]) & 0xC0) == 0x80) --i;
    next.resize(i > 0 ? i - 1 : 0);
    setText(next);
}

}  // namespace qv
