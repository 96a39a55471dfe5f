#pragma once
#include "platform/engine.hpp"
#include "platform/routine.hpp"
#include "platform/services/localization_settings.hpp"

namespace qv {

// For timed routines: `co_await localizationReady(engine())` suspends until the localization
// settings have finished their initialisation (at once when they already have).
inline auto localizationReady(Engine& engine) {
    return waitUntil(
        [&engine] { return engine.services().localization->initialized(engine.frame()); });
}

}  // namespace qv
