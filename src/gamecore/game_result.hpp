#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qv {

class Engine;

// How one game ended, raised once by the centre dot in the frame of its first contact. The
// score is the clock label's final text read as a whole number, as the game defines it; the
// text itself travels along, so whoever shows or stores the score uses the very same text.
struct GameResult {
    // The clock text read as a signed 64-bit number: the score, in whole seconds.
    std::int64_t seconds = 0;
    // The clock label's text when the game ended ("312").
    std::string clock;
    // The stored best time ("bestTime") before this game, as text.
    std::string bestBefore;
    // The clock beat the stored best and became the new "bestTime".
    bool newBest = false;
    // The score went to the platform leaderboard (a new best on a Google Play install).
    bool submittedToPlatform = false;
    // Medals earned during this game: 0 to 3 (bronze, silver, gold, each implying the last).
    int medals = 0;
    // Game time at the contact, unrounded (the clock rounds it; medals truncate it).
    float gameTime = 0;
    // The engine's step in which the game ended (counted from the start of the run).
    std::uint64_t frame = 0;
    // The tag of the shape that touched the dot ("square", ..., "HowToPlaySquare").
    std::string touchedBy;

    // The score as the leaderboard's 32-bit statistic: clamped at either end, never wrapped.
    std::int32_t statisticValue() const;
};

// Whoever wants to know how each game of an engine ended: the session, the leaderboard's
// verifier. Kept in the engine's context (`engine.context().get<GameResultListeners>()`), so
// it lasts for the engine's whole run across scene loads. Listeners are called in the order
// they were added, on the engine's thread, from inside the frame that ended the game.
class GameResultListeners {
  public:
    using Listener = std::function<void(const GameResult&)>;
    void add(Listener listener) { listeners_.push_back(std::move(listener)); }
    void raise(const GameResult& result) const {
        for (const Listener& l : listeners_) l(result);
    }

  private:
    std::vector<Listener> listeners_;
};

// Tells the engine's listeners that a game ended.
void raiseGameResult(Engine& engine, const GameResult& result);

}  // namespace qv
