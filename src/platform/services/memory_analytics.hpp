#pragma once
#include <vector>

#include "platform/services/analytics.hpp"

namespace qv {

// Keeps event names in order, for tests and headless runs.
class MemoryAnalytics : public Analytics {
  public:
    std::vector<std::string> names;

    void customEvent(std::string_view name) override { names.emplace_back(name); }
};

}  // namespace qv
