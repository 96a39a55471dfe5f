/*
 * Narrows a 64-bit score to 32 bits and passes a finished game's result to the listeners, if the
 * context has any.
 */
#include "gamecore/game_result.hpp"

#include <limits>

#include "platform/engine.hpp"

namespace qv {

std::int32_t GameResult::statisticValue() const {
    // Compared before the cast: 3000000000 gives 2147483647, not a negative number.
    if (seconds > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (seconds < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(seconds);
}

void raiseGameResult(Engine& engine, const GameResult& result) {
    if (const auto* listeners = engine.context().find<GameResultListeners>())
        listeners->raise(result);
}

}  // namespace qv
