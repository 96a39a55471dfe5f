#pragma once

namespace qv {

class Camera;
class Engine;
class GameObject;

// The weapon's trigger, shared by every shape, the star field, the flying bullets and the
// tutorial panel: a tap anywhere in the play area launches one free ray bullet from beside the
// dot toward the tapped world point. Once the dot's sprite is hidden (the game is over), or when
// all 20 bullets are in flight, the tap fires nothing. `cam` maps the touch point to the world;
// null means the scene's main camera.
void fireRayBulletAtPointer(Engine& engine, GameObject* centerdot, Camera* cam);

}  // namespace qv
