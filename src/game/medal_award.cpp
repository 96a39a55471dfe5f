#include "game/medal_award.hpp"

#include "gamecore/one_time_event.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"

namespace qv {

void awardMedal(Behaviour& awarder, const Medal& medal, GameObject*& obj, bool& earned,
                float gameTime, std::string_view source) {
    obj = awarder.scene().findWithTag(medal.tag);
    // The medal objects are scene content; a scene without one still counts the award.
    if (obj) {
        if (SpriteRenderer* sprite = obj->sprite()) sprite->setEnabled(true);
        if (AudioSource* sound = obj->audio()) sound->play();
    }
    earned = true;
    Engine& engine = awarder.engine();
    engine.trace()
        .event("medal")
        .field("medal", medal.tag)
        .field("game_time", gameTime)
        .field("source", source);
    sendOneTimeEvent(engine, medal.flag);
}

}  // namespace qv
