#pragma once
#include <functional>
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
    // Redis replicas a write waits for before it is answered (-1: 1 while the primary has
    // replicas connected).
    int minReplicas = -1;
    // A store only read from (a Redis replica serving pages).
    bool readOnly = false;
    // Where the store's failures go, each cause once (nothing: not logged).
    std::function<void(const std::string&)> log;
    // SQLite: no other process may use the file while this store has it open.
    bool exclusive = false;
    // Redis: called each time the store finds the primary moved to another address.
    std::function<void()> failedOver = {};
};

// "sqlite:PATH", "redis://HOST:PORT" (optionally "/DB") or
// "redis-sentinel://HOST:PORT[,HOST:PORT...]/MASTER"; an error text for anything else, for a
// store that cannot be opened, and for a Redis that may evict keys.
std::variant<std::unique_ptr<Store>, std::string> openStore(const std::string& url,
                                                            const StoreOptions& options);

}  // namespace qv::server
