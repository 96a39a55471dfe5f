/*
 * Drains a queue kept per engine through a chain of callbacks: send starts it when idle, and
 * either answer clears inFlight and calls sendNext until nothing waits.
 */
#include "leaderboard/display_name_updates.hpp"

#include "platform/device_services.hpp"
#include "platform/engine.hpp"

namespace qv {

DisplayNameUpdates::Queue& DisplayNameUpdates::queue(Engine& engine) {
    return engine.context().get<Queue>();
}

void DisplayNameUpdates::send(Engine& engine, std::string name, Ref<displayNameInput> field) {
    Queue& q = queue(engine);
    q.waiting.push_back(std::move(name));
    q.field = field;
    if (!q.inFlight) sendNext(engine);
}

void DisplayNameUpdates::sendNext(Engine& engine) {
    Queue& q = queue(engine);
    if (q.waiting.empty()) return;
    std::string name = std::move(q.waiting.front());
    q.waiting.pop_front();
    // Set before the call, since an answer arriving within it would otherwise have its reset
    // overwritten and stall the queue.
    q.inFlight = true;
    Engine* e = &engine;
    e->services().backend->updateDisplayName(
        name,
        [e] {
            Queue& answered = queue(*e);
            answered.inFlight = false;
            // With one name answered and another waiting, the field hears nothing until the later
            // one's answer.
            if (answered.waiting.empty()) {
                if (displayNameInput* f = answered.field.get()) f->OnNameChanged();
            }
            sendNext(*e);
        },
        [e](const BackendService::Error&) {
            // A failed name is dropped, not retried.
            Queue& answered = queue(*e);
            answered.inFlight = false;
            if (answered.waiting.empty()) {
                if (displayNameInput* f = answered.field.get()) f->FailureCallback();
            }
            sendNext(*e);
        });
}

}  // namespace qv
