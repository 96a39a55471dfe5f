/*
 * Computes growing waits and keeps one pending try among the engine's frame calls, numbering each
 * arming so that stale calls do nothing. Both states go into one text; parsing it only yields
 * numbers, which the caller must put back itself.
 */
#include "gamecore/retry_timer.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/engine.hpp"

namespace qv {

double GrowingDelay::next(double asked) {
    // 2^9 s is past the longest wait already: the count stops growing there.
    const double grown = std::min(first * std::ldexp(1.0, std::min(tries_, 9)), longest);
    if (tries_ < maxTries) ++tries_;
    // Written as a negation so that NaN also counts as nothing asked.
    if (!(asked > 0)) return grown;
    return std::max(grown, std::min(asked, longestAsked));
}

void RetryTimer::arm(Engine& engine, std::uint64_t frame, std::function<void()> fire) {
    const std::uint64_t armed = ++armed_;
    due_ = frame;
    // The timer lives in the engine's context, which outlives every call the engine keeps.
    engine.callAtFrame(frame, [this, armed, fire = std::move(fire)] {
        if (armed != armed_) return;  // cancelled, or armed again since
        // Cleared before the call, as fire may arm the timer again and its new step must survive.
        due_.reset();
        fire();
    });
}

void RetryTimer::cancel() {
    ++armed_;
    due_.reset();
}

std::string retryStateText(const GrowingDelay& delay, const RetryTimer& timer) {
    std::string text = std::to_string(delay.tries());
    if (timer.due()) text.append(1, ' ').append(std::to_string(*timer.due()));
    return text;
}

std::optional<RetryState> parseRetryState(std::string_view text) {
    RetryState s;
    const char* end = text.data() + text.size();
    auto r = std::from_chars(text.data(), end, s.tries);
    if (r.ec != std::errc() || r.ptr == text.data() || s.tries < 0) return std::nullopt;
    if (r.ptr == end) return s;
    if (*r.ptr != ' ') return std::nullopt;
    std::uint64_t due = 0;
    auto d = std::from_chars(r.ptr + 1, end, due);
    // "3 120" passes as 3 tries due in step 120; "3 " and "3 120x" are refused.
    if (d.ec != std::errc() || d.ptr == r.ptr + 1 || d.ptr != end) return std::nullopt;
    s.due = due;
    return s;
}

namespace {
struct KeptRetries {
    std::vector<KeptRetry> list;
};
}  // namespace

std::vector<KeptRetry>& keptRetries(Engine& engine) {
    return engine.context().get<KeptRetries>().list;
}

}  // namespace qv
