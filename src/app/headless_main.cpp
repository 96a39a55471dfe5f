#include "app/headless_main.hpp"

#include "app/session.hpp"

namespace qv {

int runHeadless(Session& session) {
    while (session.step()) {
    }
    return session.finish();
}

}  // namespace qv
