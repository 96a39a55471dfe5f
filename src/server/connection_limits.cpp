/*
 * Keeps the counts under one mutex, so testing a limit and taking a place are a single step
 * between threads. Each release must repeat the address and exempt flag of its admit, or the
 * counts drift.
 */
#include "server/connection_limits.hpp"

namespace qv::server {

ConnectionLimits::Verdict ConnectionLimits::admit(const std::string& address, bool exempt) {
    std::lock_guard lock(mutex_);
    if (total_ > 0 && open_ >= total_) return Verdict::ServerFull;
    if (!exempt && perAddress_ > 0) {
        std::size_t& n = byAddress_[address];
        if (n >= perAddress_) return Verdict::AddressFull;
        ++n;
    }
    ++open_;
    return Verdict::Admitted;
}

void ConnectionLimits::release(const std::string& address, bool exempt) {
    std::lock_guard lock(mutex_);
    --open_;
    if (exempt || perAddress_ == 0) return;
    auto it = byAddress_.find(address);
    // Dropping entries at zero keeps the map to addresses with open connections.
    if (it != byAddress_.end() && --it->second == 0) byAddress_.erase(it);
}

std::size_t ConnectionLimits::open() const {
    std::lock_guard lock(mutex_);
    return open_;
}

}  // namespace qv::server
