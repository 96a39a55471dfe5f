#pragma once
#include "platform/behaviour.hpp"

namespace qv {

class TextLabel;

// The home screen's last time: the clock text of the last game finished in this run, or
// "0" before the first one.
class TimeNum : public Behaviour {
  public:
    TextLabel* timeText = nullptr;

    void start() override;
};

}  // namespace qv
