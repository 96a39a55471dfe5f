/*
 * Runs a queue of name changes held in static state. send starts a request only when none is in
 * flight; after that each answer, good or bad, clears the flag and calls sendNext until the queue
 * is empty.
 */
#include "leaderboard/display_name_updates.hpp"

#include "gamecore/process_value_resets.hpp"
#include "platform/device_services.hpp"
#include "platform/engine.hpp"

namespace qv {

std::deque<std::string> DisplayNameUpdates::waiting_;
bool DisplayNameUpdates::inFlight_ = false;
Ref<displayNameInput> DisplayNameUpdates::field_;
[[maybe_unused]] static const bool updatesReset =
    ProcessValueResets::add(&DisplayNameUpdates::reset);

void DisplayNameUpdates::send(Engine& engine, std::string name, Ref<displayNameInput> field) {
    waiting_.push_back(std::move(name));
    field_ = field;
    if (!inFlight_) sendNext(engine);
}

void DisplayNameUpdates::sendNext(Engine& engine) {
    if (waiting_.empty()) return;
    std::string name = std::move(waiting_.front());
    waiting_.pop_front();
    // Set before the call, so that an answer arriving during it is not overwritten.
    inFlight_ = true;
    Engine* e = &engine;
    e->services().backend->updateDisplayName(
        name,
        [e] {
            inFlight_ = false;
            // With A in flight and B and C waiting, the answers to A and B stay silent and C's is
            // reported.
            if (waiting_.empty()) {
                if (displayNameInput* f = field_.get()) f->OnNameChanged();
            }
            sendNext(*e);
        },
        [e](const BackendService::Error&) {
            inFlight_ = false;
            if (waiting_.empty()) {
                if (displayNameInput* f = field_.get()) f->FailureCallback();
            }
            // The failed name has already left the queue, so it is not retried.
            sendNext(*e);
        });
}

void DisplayNameUpdates::reset() {
    waiting_.clear();
    inFlight_ = false;
    field_.reset();
}

}  // namespace qv
