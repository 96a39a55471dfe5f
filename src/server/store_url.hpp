#pragma once
#include <memory>
#include <string>
#include <variant>

#include "server/store.hpp"

namespace qv::server {

struct StoreOptions {
    // A verifier whose submission stays unacknowledged this long (it crashed) has it taken
    // over by another verifier.
    int reclaimAfterMs = 30000;
    // Redis's password (`requirepass`), sent with AUTH on every connection; empty for none.
    std::string redisPassword;
};

// "sqlite:PATH" or "redis://HOST:PORT" (optionally "/DB"); an error text for anything else or
// a store that cannot be opened.
std::variant<std::unique_ptr<Store>, std::string> openStore(const std::string& url,
                                                            const StoreOptions& options);

}  // namespace qv::server
