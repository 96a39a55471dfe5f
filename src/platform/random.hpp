#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// A small, fast, seedable generator (xoshiro128**). Each engine has one, seeded from --seed;
// behaviours that keep their own integer generator fork one from it, so a run with the same seed
// is the same game.
class Random {
  public:
    explicit Random(std::uint64_t seed = 1) { reseed(seed); }
    void reseed(std::uint64_t seed);
    std::uint32_t next();
    // Uniform over the closed interval [lo, hi]: both ends can come out.
    float range(float lo, float hi);
    // Uniform integer in the half-open range [lo, hi); lo when the range is empty.
    int range(int lo, int hi);
    // A new generator seeded from this one.
    Random fork();

    // The generator's whole state: a run that goes on from a later point (one game of a long
    // session) starts from the state the generator had there, which no seed gives.
    using State = std::array<std::uint32_t, 4>;
    State state() const { return s_; }
    // An all-zero state would give zeros for ever; it is refused (false) and nothing changes.
    bool setState(const State& state);

  private:
    State s_;
};

// The state as four groups of eight hex digits ("9e3779b9 7f4a7c15 ..."), and back: nothing
// for a text that is not exactly that or gives the all-zero state.
std::string randomStateText(const Random::State& state);
std::optional<Random::State> parseRandomState(std::string_view text);

}  // namespace qv
