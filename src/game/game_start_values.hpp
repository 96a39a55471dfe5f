#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qv {

class Engine;

// The values of the game that outlive its scenes and change how a game plays once its scene is
// built: the tutorial's (`HowToPlay::tapped`, `DotAndTimeController::timeUntilHowToPlayClicked`),
// the installer the boot scene saw (`Test::installer`: only a Google Play install submits to
// the platform leaderboard) and the current locale (the labels' texts and fonts). A recording of
// one game carries them, as (name, text) pairs, so its replay starts that game as it was.
using GameStartValues = std::vector<std::pair<std::string, std::string>>;

// What `engine`'s run holds now, at the start of a game.
GameStartValues captureGameStartValues(Engine& engine);
// Why these values are not ones a run has as a game starts, or nothing: each name the game
// knows, once, with a text it reads; and for a first game (`plays` 0) the tutorial not tapped
// yet, as every new run starts it (a first game ends with "plays" counted, so no run starts
// another game with "plays" still 0 after a tap).
std::optional<std::string> gameStartValuesProblem(const GameStartValues& values, int plays);
// Puts them back into `engine`'s run, before its first step. A name it does not know, or a text
// it cannot read, is left out: the value keeps what a new run starts with.
void applyGameStartValues(Engine& engine, const GameStartValues& values);

}  // namespace qv
