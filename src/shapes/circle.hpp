#pragma once
#include "shapes/shape_behaviour.hpp"

namespace qv {

class Camera;
class GameObject;
class Transform;

// The hopping shape: from its spawn point it makes four quick hops to random points on the
// screen, each on a line that stays clear of the dot, rests between them, then dashes straight
// into the dot. Hops and the dash take eight frames each whatever the frame time; the rests are
// seconds and shrink as the game goes on (hop starts at 0, S/2, S, 3S/2, the dash at 2S).
class Circle : public ShapeBehaviour {
  public:
    // "plays" reads 1 until the first activation's preparation reads it, so that first
    // activation of a first play counts time from the scene load, not from the tutorial tap.
    Circle() : ShapeBehaviour(1) {}

  private:
    // The whole way of the current hop, an eighth of it per frame.
    float xDisplacement = 0;
    float yDisplacement = 0;
    // The dash's step per frame: an eighth of the way to the origin.
    float killXDisplacement = 0;
    float killYDisplacement = 0;
    // Sprite bounds in world units: the dot's keep-out band and the swept test's radius.
    float circleHeight = 0;
    float circleWidth = 0;
    float radius = 0;

  public:
    // S, the hop interval in seconds: 1.8 at the start of a game, 0.3 from game time 270 on.
    float shapespeed = 0;

  private:
    float timeElapsed = 0;
    // Frame counters of the hops and the dash: 1 not started, 2 to 8 under way, 9 done (the dash
    // keeps counting).
    int firstMove = 1;
    int secondMove = 1;
    int thirdMove = 1;
    int fourthMove = 1;
    int killMove = 1;
    // Eight steps of an eighth each land a hop exactly on its target.
    float frameRateConstant = 0.125f;
    int frameRateConstantConditional = 8;
    float timePassed = 0;

  public:
    // Draws of a hop's target before it gives up and stays where it is.
    static constexpr int maxRedraws = 64;

  private:
  public:
    // Called by the spawner after placing the circle; the arguments are not used. Restarts the
    // hops and fixes S from the game time.
    void setCircleProperties(float xconstantPassedIn, float yconstantPassedIn);
    // Would a circle swept from here along the current hop, 100 units on, touch the dot?
    bool determineIfCrossedOverCenter();

    void start() override;
    void update() override;

  protected:
    void prepareFlight(Vec3 at) override;

  private:
    void Move();
    void hopStep(int& move);
    void dashStep();
    void calculateNewPointAndDisplacement();
    float pickX();
    float pickY(float x);
};

}  // namespace qv
