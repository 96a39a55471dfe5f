#pragma once
#include <memory>
#include <string>
#include <variant>

#include "ranking/store.hpp"

namespace qv::server {

using ranking::Store;

struct StoreOptions {
    // A verifier whose submission stays unfinished this long (it crashed, or hangs) has it
    // taken over by another verifier.
    int reclaimAfterMs = 30000;
    // Redis's password (`requirepass`), sent with AUTH on every connection; empty for none.
    std::string redisPassword;
};

// "sqlite:PATH" or "redis://HOST:PORT" (optionally "/DB"); an error text for anything else or
// a store that cannot be opened.
std::variant<std::unique_ptr<Store>, std::string> openStore(const std::string& url,
                                                            const StoreOptions& options);

}  // namespace qv::server
