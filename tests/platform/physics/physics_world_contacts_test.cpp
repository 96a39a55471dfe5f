/*
 * Checks when a physics world reports a Begin contact: once as a pair starts touching, not again
 * while it stays in touch, and anew after the contact was ended. The contact tests change the
 * world, step it and then read beginContacts, which holds the last step's pairs and so must be
 * read before the next step. Moving apart, the layer matrix, a body's own layer, disabling and a
 * change of shape can each end a contact. Pairs are told apart by the user numbers given at
 * creation, while body ids serve to change the bodies.
 */
#include <gtest/gtest.h>

#include <vector>

#include "physics_test_world.hpp"

namespace qv::physics {
namespace {

using namespace test;

constexpr float dt = 1.0f / 60.0f;

// GoogleTest builds a new fixture for each test, so every test starts with an empty world in which
// all layers meet.
class PhysicsContactsTest : public ::testing::Test {
  protected:
    PhysicsWorld world;
};

TEST_F(PhysicsContactsTest, PairBeginsOnceWhileTouchingAndAgainAfterParting) {
    // Both boxes reach 0.25 from their centres, so level ones overlap while the centres are less
    // than 0.5 apart: 0.3 touches, 3 does not.
    BodyId a = addBox(world, 1, 0, 0);
    BodyId b = addBox(world, 2, 3, 0);
    world.step(dt);
    EXPECT_TRUE(world.beginContacts().empty());

    // Begin arrives in the very step that follows the move.
    world.setTransform(b, 0.3f, 0, 0);
    world.step(dt);
    ASSERT_EQ(world.beginContacts().size(), 1u);
    EXPECT_EQ(beginsBetween(world, 1, 2), 1);

    // Staying in touch, even while moving or re-placed at the same spot, stays quiet.
    for (float x : {0.3f, 0.3f, 0.35f, 0.2f, 0.45f}) {
        world.setTransform(b, x, 0, 0);
        world.setTransform(a, 0, 0, 0);
        world.step(dt);
        EXPECT_TRUE(world.beginContacts().empty()) << "x " << x;
    }

    // Parting adds nothing to the Begin list; it only makes the pair ready to begin again.
    world.setTransform(b, 3, 0, 0);
    world.step(dt);
    EXPECT_TRUE(world.beginContacts().empty());

    world.setTransform(b, 0.3f, 0.1f, 0);
    world.step(dt);
    EXPECT_EQ(beginsBetween(world, 1, 2), 1);
}

TEST_F(PhysicsContactsTest, BodiesCreatedOverlappingBeginInTheFirstStep) {
    addBox(world, 1, 0, 0);
    // The radius and the box's half width add up to 0.5, more than the 0.4 between the centres;
    // the third body is clear of both.
    addCircle(world, 2, 0.4f, 0);
    addCircle(world, 3, 5, 5);
    world.step(dt);
    ASSERT_EQ(world.beginContacts().size(), 1u);
    EXPECT_EQ(beginsBetween(world, 1, 2), 1);
}

TEST(LayerMatrixTest, AllPairsMeetByDefaultAndChangesAreSymmetric) {
    PhysicsWorld world;
    for (int a = 0; a < 32; ++a)
        for (int b = 0; b < 32; ++b) ASSERT_TRUE(world.layersCollide(a, b)) << a << "," << b;

    world.setLayerCollision(3, 31, false);
    EXPECT_FALSE(world.layersCollide(3, 31));
    EXPECT_FALSE(world.layersCollide(31, 3));
    // Blocking 3 with 31 must leave each of them free to meet its own kind and other layers.
    EXPECT_TRUE(world.layersCollide(3, 3));
    EXPECT_TRUE(world.layersCollide(31, 30));

    world.setLayerCollision(31, 3, true);
    EXPECT_TRUE(world.layersCollide(3, 31));

    // Out of range layers meet nothing and cannot be changed.
    world.setLayerCollision(-1, 32, true);
    EXPECT_FALSE(world.layersCollide(0, 32));
    EXPECT_FALSE(world.layersCollide(-1, 0));
}

TEST_F(PhysicsContactsTest, BulletsMeetShapesButNeitherMeetsItsOwnKind) {
    useGameLayers(world);
    addBox(world, 1, 0, 0);
    addCircle(world, 2, 0.1f, 0);
    addBullet(world, 10, 0.2f, 0);
    addBullet(world, 11, 0.25f, 0.02f);
    world.step(dt);

    // All four bodies overlap, which makes six pairs; the two of the same kind are filtered out
    // and 2 x 2 remain.
    EXPECT_EQ(world.beginContacts().size(), 4u);
    for (std::uint64_t bullet : {10, 11})
        for (std::uint64_t shape : {1, 2}) EXPECT_EQ(beginsBetween(world, bullet, shape), 1);
    EXPECT_EQ(beginsBetween(world, 1, 2), 0);
    EXPECT_EQ(beginsBetween(world, 10, 11), 0);
}

TEST_F(PhysicsContactsTest, ParkedPoolsStayQuietUntilUnparked) {
    useGameLayers(world);
    std::vector<BodyId> shapes, bullets;
    // Stacked on one spot, the shapes form 105 overlapping pairs and the bullets 190, so a single
    // gap in the layer filter would show.
    for (int i = 0; i < 15; ++i) shapes.push_back(addBox(world, 100 + i, -100, -100));
    for (int i = 0; i < 20; ++i) bullets.push_back(addBullet(world, 200 + i, 100, 100));

    for (int frame = 0; frame < 30; ++frame) {
        // The engine re-places every pooled body each frame, parked or not.
        for (BodyId id : shapes) world.setTransform(id, -100, -100, 0);
        for (BodyId id : bullets) world.setTransform(id, 100, 100, 0);
        world.step(dt);
        ASSERT_TRUE(world.beginContacts().empty()) << "frame " << frame;
    }

    world.teleport(shapes[4], 2, 2, 0);
    // Bullets are swept, so this is a teleport: the way from the park must not count as flight.
    world.teleport(bullets[7], 2.1f, 2, 0);
    world.step(dt);
    ASSERT_EQ(world.beginContacts().size(), 1u);
    EXPECT_EQ(beginsBetween(world, 104, 207), 1);
}

TEST_F(PhysicsContactsTest, ChangingTheMatrixAppliesToExistingBodies) {
    addBox(world, 1, 0, 0, 2);
    addBox(world, 2, 0.2f, 0, 3);
    world.setLayerCollision(2, 3, false);
    world.step(dt);
    EXPECT_TRUE(world.beginContacts().empty());

    // The bodies have not moved since the last step, so the matrix change alone has to bring up
    // the contact. The layers are given in the other order on purpose of symmetry.
    world.setLayerCollision(3, 2, true);
    world.step(dt);
    EXPECT_EQ(beginsBetween(world, 1, 2), 1);

    // Turning the pair off ends the contact, so turning it on again begins it anew.
    world.setLayerCollision(2, 3, false);
    world.step(dt);
    EXPECT_TRUE(world.beginContacts().empty());
    world.setLayerCollision(2, 3, true);
    world.step(dt);
    EXPECT_EQ(beginsBetween(world, 1, 2), 1);

    // An unrelated pair of layers leaves this contact alone.
    world.setLayerCollision(2, 5, false);
    world.step(dt);
    EXPECT_TRUE(world.beginContacts().empty());
}

TEST_F(PhysicsContactsTest, MovingABodyToAnotherLayerRefiltersIt) {
    world.setLayerCollision(0, 1, false);
    addBox(world, 1, 0, 0, 0);
    BodyId b = addBox(world, 2, 0.2f, 0, 1);
    world.step(dt);
    EXPECT_TRUE(world.beginContacts().empty());

    world.setLayer(b, 0);
    world.step(dt);
    EXPECT_EQ(beginsBetween(world, 1, 2), 1);

    // Back on layer 1 the pair is filtered again, and this step ends the contact. Had the refused
    // change below put the body on a layer that meets layer 0, a new Begin would show.
    world.setLayer(b, 1);
    world.step(dt);
    world.setLayer(b, 32);  // ignored: stays on layer 1
    world.step(dt);
    EXPECT_TRUE(world.beginContacts().empty());
}

TEST_F(PhysicsContactsTest, DisablingEndsContactsAndEnablingBeginsThemAgain) {
    addBox(world, 1, 0, 0);
    BodyId b = addBox(world, 2, 0.2f, 0);
    world.step(dt);
    EXPECT_EQ(beginsBetween(world, 1, 2), 1);

    world.setEnabled(b, false);
    world.step(dt);
    EXPECT_TRUE(world.beginContacts().empty());
    world.setEnabled(b, true);
    world.step(dt);
    EXPECT_EQ(beginsBetween(world, 1, 2), 1);

    // Off and on again between two steps still restarts the contact.
    world.setEnabled(b, false);
    world.setEnabled(b, true);
    world.step(dt);
    EXPECT_EQ(beginsBetween(world, 1, 2), 1);

    // Moved while disabled, it comes back where it was put, away from a.
    world.setEnabled(b, false);
    // A disabled body still takes a new position. At 4 it is clear of the first box, so enabling
    // it must stay quiet.
    world.setTransform(b, 4, 0, 0);
    world.step(dt);
    world.setEnabled(b, true);
    world.step(dt);
    EXPECT_TRUE(world.beginContacts().empty());
    world.setTransform(b, 0.3f, 0, 0);
    world.step(dt);
    EXPECT_EQ(beginsBetween(world, 1, 2), 1);
}

TEST_F(PhysicsContactsTest, BodyCreatedDisabledMeetsNothingUntilEnabled) {
    addBox(world, 1, 0, 0);
    // No position is given; the last check relies on the default one putting this body on top of
    // body 1.
    BodyId b = world.createBody({.shape = BoxShape{0.25f, 0.25f}, .userData = 2, .enabled = false});
    for (int i = 0; i < 3; ++i) {
        world.step(dt);
        EXPECT_TRUE(world.beginContacts().empty());
    }
    world.setEnabled(b, true);
    world.step(dt);
    EXPECT_EQ(beginsBetween(world, 1, 2), 1);
}

TEST_F(PhysicsContactsTest, ChangingTheShapeKeepsOngoingContactsAndFindsNewOnes) {
    addBox(world, 1, 0, 0);
    BodyId b = addBox(world, 2, 1, 0);
    world.step(dt);
    EXPECT_TRUE(world.beginContacts().empty());

    // The left edge moves from 0.75 to 1 - 0.9 = 0.1, inside the first box, which ends at 0.25.
    world.setShape(b, BoxShape{0.9f, 0.25f});
    world.step(dt);
    EXPECT_EQ(beginsBetween(world, 1, 2), 1);

    // Shrunk but still touching: the same contact, no second Begin.
    world.setShape(b, BoxShape{0.8f, 0.1f});
    world.step(dt);
    EXPECT_TRUE(world.beginContacts().empty());

    // The circle reaches left only to 0.7, so the contact ends without a word.
    world.setShape(b, CircleShape{0.3f});
    world.step(dt);
    EXPECT_TRUE(world.beginContacts().empty());
    // The offset puts the circle's centre at 1 - 0.8 = 0.2 while the body stays at 1, so contacts
    // follow the shape and not the body's origin.
    world.setShape(b, CircleShape{0.3f, -0.8f, 0});
    world.step(dt);
    EXPECT_EQ(beginsBetween(world, 1, 2), 1);
}

TEST_F(PhysicsContactsTest, DestroyedBodiesAreGoneAndTheirIdsStayDead) {
    addBox(world, 1, 0, 0);
    BodyId b = addBox(world, 2, 0.2f, 0);
    EXPECT_EQ(world.bodyCount(), 2u);
    // Destroyed before any step, so the overlap with body 1 is never reported.
    world.destroyBody(b);
    EXPECT_EQ(world.bodyCount(), 1u);
    world.step(dt);
    EXPECT_TRUE(world.beginContacts().empty());

    // The new body takes the freed slot; the old id must not reach it.
    BodyId c = addBox(world, 3, 5, 5);
    EXPECT_NE(c, b);
    // Each call would leave a trace if it reached the new body: a contact with body 1, a miss in
    // the point query or a lower body count.
    world.setTransform(b, 0.2f, 0, 0);
    world.setEnabled(b, false);
    world.destroyBody(b);
    // A default id names no body, and destroying it must change nothing.
    world.destroyBody(BodyId{});
    EXPECT_EQ(world.bodyCount(), 2u);
    world.step(dt);
    EXPECT_TRUE(world.beginContacts().empty());
    std::vector<std::uint64_t> found;
    world.queryPoint(5, 5, found);
    EXPECT_EQ(found, std::vector<std::uint64_t>{3});
}

TEST_F(PhysicsContactsTest, BodyOnALayerOutOfRangeIsRefused) {
    // Layers run from 0 to 31, so 32 and -1 are the nearest values outside. A refused body gives
    // an invalid id and is not counted.
    EXPECT_FALSE(addBox(world, 1, 0, 0, 32).valid());
    EXPECT_FALSE(addBox(world, 1, 0, 0, -1).valid());
    EXPECT_EQ(world.bodyCount(), 0u);
}

}  // namespace
}  // namespace qv::physics
