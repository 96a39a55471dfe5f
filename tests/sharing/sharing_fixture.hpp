#pragma once
// The real home scene with a capture that succeeds and taps aimed at its buttons by tag.
#include <string>
#include <string_view>

#include "menus/menu_test_support.hpp"
#include "menus/test.hpp"
#include "platform/image.hpp"
#include "platform/text_label.hpp"
#include "scenes/home_scene.hpp"

namespace qv::testing {

class HomeTest : public MenuTest {
  protected:
    void openHome(std::string_view best = "200",
                  std::string_view installer = qv::Test::googlePlay) {
        qv::Test::installer(*f.engine) = installer;
        f.store.setString("bestTime", best);
        f.capture.succeed = true;
        f.open("home", buildHomeScene);
        f.steps(1);
    }
    GameObject& byTag(const char* tag) { return *scene().findWithTag(tag); }
    std::int64_t tapTag(const char* tag) { return tap(byTag(tag)); }
    // The index of the first trace line from `from` on that has all of `texts`.
    std::size_t lineWith(std::string_view a, std::string_view b = {}, std::size_t from = 0) const {
        for (std::size_t i = from; i < f.lines.size(); ++i)
            if (mentions(f.lines[i], a) && mentions(f.lines[i], b)) return i;
        return std::string::npos;
    }
    int analyticsCount(std::string_view name) const {
        return int(frames("analytics", "\"name\":\"" + std::string(name) + "\"").size());
    }
    bool overlayShown(const char* imageTag, const char* textTag) {
        return byTag(imageTag).image()->enabled() && byTag(textTag).text()->enabled();
    }
    bool overlayHidden(const char* imageTag, const char* textTag) {
        return !byTag(imageTag).image()->enabled() && !byTag(textTag).text()->enabled();
    }
};

}  // namespace qv::testing
