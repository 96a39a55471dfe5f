#pragma once
// An engine whose localization settings offer the game's 24 locales and read the scene texts
// this build compiled; and a launch that runs the locale selection.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "localization/available_locales.hpp"
#include "localization/notification_and_localization_manager.hpp"
#include "support/engine_fixture.hpp"

namespace qv::testing {

inline void managerOnly(Scene& s) {
    s.createObject("NotificationAndLocalizationManager")
        .addBehaviour<NotificationAndLocalizationManager>();
}

class LocalizationTest : public ::testing::Test {
  protected:
    explicit LocalizationTest(std::vector<Locale> locales = availableLocales())
        : f({{1920, 1080}, 60, 1}, std::move(locales)) {}

    // A launch with this interface language: the manager's scene, and the frames its routine
    // needs (the localization settings complete on the frame after the first).
    NotificationAndLocalizationManager& launch(std::string_view language) {
        f.device.language = language;
        Scene& s = f.open("launch", managerOnly);
        f.steps(2);
        return *s.objects().front()->getBehaviour<NotificationAndLocalizationManager>();
    }
    bool traced(std::string_view event, std::string_view text) const {
        for (const std::string& l : f.events(event))
            if (l.find(text) != std::string::npos) return true;
        return false;
    }

    EngineFixture f;
};

}  // namespace qv::testing
