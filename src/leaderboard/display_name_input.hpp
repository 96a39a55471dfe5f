#pragma once
#include <string>

#include "platform/behaviour.hpp"
#include "platform/math.hpp"

namespace qv {

class InputField;

// The name field of the leaderboard screen, shown only when the device has a row. Every change
// of its text becomes the device's name on the service and, while the device's page is on
// screen, shows in its row at once. The field's background tells how the service took the
// newest name: light green, or light red.
class displayNameInput : public Behaviour {
  public:
    InputField* input = nullptr;

    static constexpr Color accepted{0.65f, 1, 0.65f, 1};
    static constexpr Color failed{1, 0.65f, 0.65f, 1};
    // What the device's row shows while the field is empty.
    static constexpr const char* emptyName = "quorva";

    void start() override;

    void storeName(const std::string& text);
    void SubmitNameChange(std::string name);
    void OnNameChanged();
    void FailureCallback();
};

}  // namespace qv
