#pragma once
#include <mutex>

namespace qv::ranking {

// TEMPORARY, until every engine keeps all of its state itself. Engines still share values of
// the whole process (the game's statics such as HowToPlay::tapped, the object table behind
// handles), so two engines must not run at once in one process and a replay must start from
// fresh values. Every verification holds this lock while its engine lives; so does the game's
// session while its own engine lives when the game's own leaderboard verifies in the process.
// Once engines are independent, remove this file and the places that take the lock: the
// verifiers then run side by side, one engine each.
std::mutex& oneEngineAtATime();

}  // namespace qv::ranking
