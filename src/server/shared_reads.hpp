#pragma once
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace qv::server {

// Readers of the same thing at the same time share one read of it: at most one read per key is
// in flight, and the readers that arrive meanwhile wait for it to end and then share the next
// one, which their first starts. A reader never shares a read that began before it arrived, so
// it sees every write that was done when it arrived, just as a read of its own would.
//
// Many readers of one popular page thus cost the store about one read per round trip, however
// many of them there are.
template <class Key, class Value>
class SharedReads {
  public:
    // `read()` gives the value (or throws); whoever shares it gets a copy (or the same error).
    template <class Read>
    Value read(const Key& key, Read&& read) {
        std::unique_lock lock(mutex_);
        Slot& slot = slots_[key];
        std::shared_ptr<Round> round = slot.forming;
        if (round) {
            ++waiting_;
            round->done_.wait(lock, [&] { return round->finished; });
            --waiting_;
            return round->result(lock);
        }
        // This reader starts the next round: it waits for the one in flight, then reads for
        // all who joined it by then.
        round = slot.forming = std::make_shared<Round>();
        if (std::shared_ptr<Round> before = slot.flying) {
            ++waiting_;
            before->done_.wait(lock, [&] { return before->finished; });
            --waiting_;
        }
        slot.forming.reset();  // closed: a reader from now on may have missed a write it read
        slot.flying = round;
        lock.unlock();
        try {
            round->value = read();
        } catch (...) {
            round->error = std::current_exception();
        }
        lock.lock();
        round->finished = true;
        slot.flying.reset();  // a slot in flight stays in the map, where it was
        if (!slot.forming) slots_.erase(key);
        round->done_.notify_all();
        return round->result(lock);
    }

    // Readers waiting for a read in flight now (for tests that need them waiting).
    std::size_t waiting() const {
        std::lock_guard lock(mutex_);
        return waiting_;
    }

  private:
    struct Round {
        bool finished = false;
        std::optional<Value> value;
        std::exception_ptr error;
        std::condition_variable done_;
        Value result(std::unique_lock<std::mutex>& lock) {
            lock.unlock();  // the value no longer changes: copy it outside the lock
            if (error) std::rethrow_exception(error);
            return *value;
        }
    };
    struct Slot {
        std::shared_ptr<Round> flying;   // sent to the store
        std::shared_ptr<Round> forming;  // waiting for `flying`, taking readers
    };
    mutable std::mutex mutex_;  // guards all below and every Round's state
    std::map<Key, Slot> slots_;
    std::size_t waiting_ = 0;
};

}  // namespace qv::server
