/*
 * Gives the whole process one mutex, made on first use.
 */
#include "ranking/one_engine_at_a_time.hpp"

namespace qv::ranking {

std::mutex& oneEngineAtATime() {
    static std::mutex lock;
    return lock;
}

}  // namespace qv::ranking
