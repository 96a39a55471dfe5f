#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "leaderboard/leader_board_data_copy.hpp"
#include "platform/behaviour.hpp"
#include "platform/device_services.hpp"
#include "platform/math.hpp"

namespace qv {

class Engine;
class InputField;
class TextLabel;

// The game's own leaderboard screen: the service's top 100 of "High Score", five rows a page,
// the device's own row in red. When the device has a row the screen also shows the top-100
// note and the name field holding the device's name; its top percent over every player on the
// board shows also for a place beyond the top 100. The first display comes 1 s after the
// screen opens, whether or not the service has answered by then; an answer that comes later
// redraws it.
class LeaderBoardControllerNonGooglePlay : public Behaviour {
  public:
    TextLabel* percentileText = nullptr;
    TextLabel *rank1 = nullptr, *rank2 = nullptr, *rank3 = nullptr, *rank4 = nullptr,
              *rank5 = nullptr;
    TextLabel *name1 = nullptr, *name2 = nullptr, *name3 = nullptr, *name4 = nullptr,
              *name5 = nullptr;
    TextLabel *score1 = nullptr, *score2 = nullptr, *score3 = nullptr, *score4 = nullptr,
              *score5 = nullptr;
    int usersPage = 1;
    int usersIndex = -1;
    int currentPageNumber = 1;
    std::string usersBackendId;
    // The engine's screen that last finished its first display. Weak: it reads empty once that
    // screen is gone, so the fields of a later screen never reach a dead one.
    static Ref<LeaderBoardControllerNonGooglePlay>& instance(Engine& engine);
    // The screen open now, from its start on (before its first display too); null for none.
    static LeaderBoardControllerNonGooglePlay* open(Engine& engine);
    std::vector<LeaderBoardDataCopy> leaderboardTestList;

    static constexpr int rowsPerPage = 5;
    static constexpr int requestedRows = 100;
    static constexpr float firstDisplayDelay = 1.0f;
    static constexpr Color red{1, 0, 0, 1};
    static constexpr Color yellow{1, 1, 0, 1};

    void start() override;

    void RequestLeaderboard();
    void DisplayLeaderboard(const BackendService::Page& result);
    void FailureCallback(const BackendService::Error& error);
    // A sign-in that succeeded while the screen was open: the board is asked for again, and
    // the player's row, name field and place show as they do for a late answer.
    void playerSignedIn(std::string_view playerId);
    // The first display.
    void restOfStart();
    int getTotalNumberOfPages() const;
    // The page of a rank (counted from 1).
    static int getCurrentPageNumber(int position);
    void fetchLeaderboardDisplayPageNumber(int pageNumber);

    // The name label of a row on screen, 0 to 4.
    TextLabel* nameLabel(int row) const;

  private:
    enum class Answer { None, Rows, Failed };

    void findRowLabels();
    void findDevicesRow();
    void showDevicesElements();
    void showPercentile();
    int devicesRank() const;
    void fillRow(int row, const LeaderBoardDataCopy& entry, int listIndex);
    void clearRow(int row);
    void showEmptyLine();
    static void setText(TextLabel* label, std::string_view text);

    bool displayed = false;
    Answer answer = Answer::None;
    TextLabel* emptyText = nullptr;
    InputField* pageField = nullptr;
    // From the newest answer: how many players the whole board has (-1: not said) and where
    // the device stands on it.
    std::int64_t boardTotal = -1;
    std::optional<BackendService::Standing> devicesStanding;
};

}  // namespace qv
