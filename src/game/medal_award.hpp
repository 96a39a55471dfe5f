#pragma once
#include <string_view>

namespace qv {

class Behaviour;
class GameObject;

// The three medals: the tag of the medal object in the game scene, which is also the medal's
// name in the trace, and the one-time flag and analytics event of its first award ever.
struct Medal {
    std::string_view tag;
    std::string_view flag;
};
inline constexpr Medal bronzeMedal{"Bronze", "earnedBronze"};
inline constexpr Medal silverMedal{"Silver", "earnedSilver"};
inline constexpr Medal goldMedal{"Gold", "earnedGold"};

// Shows the medal's picture, plays its sound, marks it earned for this game and sends its
// one-time event. `obj` keeps the medal object found; `gameTime` and `source` go to the trace.
void awardMedal(Behaviour& awarder, const Medal& medal, GameObject*& obj, bool& earned,
                float gameTime, std::string_view source);

}  // namespace qv
