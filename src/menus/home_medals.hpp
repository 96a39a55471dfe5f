#pragma once
#include "platform/behaviour.hpp"

namespace qv {

// Shows the medals the best time has earned (not the last game): bronze from 60 s, silver from
// 120 s, gold from 180 s. The medal objects, tagged "Bronze", "Silver" and "Gold", start hidden.
class HomeMedals : public Behaviour {
  public:
    void start() override;

  private:
    void show(const char* tag);
};

}  // namespace qv
