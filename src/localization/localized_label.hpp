#pragma once
#include <cstdint>
#include <string>

#include "platform/behaviour.hpp"

namespace qv {

// A scene label whose text the localization settings supply: `key` is its English text, the
// key of the scene-text catalogs. The label shows the selected locale's text once the settings
// are ready and follows later changes of the selection.
class LocalizedLabel : public Behaviour {
  public:
    std::string key;

    void start() override;
    void update() override;

  private:
    Routine startSequence();
    void apply();

    bool ready_ = false;
    bool hiddenWhileLoading_ = false;
    std::uint64_t shownGeneration_ = UINT64_MAX;
};

}  // namespace qv
