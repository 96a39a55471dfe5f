#pragma once
#include <cstdint>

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

  private:
    std::uint32_t s_[4];
};

}  // namespace qv
