#pragma once

namespace qv {
class Scene;
class Trace;
// Writes one "object" line per object: name, tag, layer, active state, position, rotation,
// scale and each component with its enabled state.
void writeSceneDump(Scene& scene, Trace& out);
}  // namespace qv
