// Handles carry their engine: each engine's objects are found through its own table, a handle
// outlives neither its object nor its engine, and an object handed to another engine's scene
// is refused.
#include <gtest/gtest.h>

#include <memory>

#include "support/engine_fixture.hpp"

namespace qv {
namespace {

void oneObject(Scene& s) {
    s.createObject("only");
}

TEST(ObjectHandles, EachEngineFindsItsOwnObjectsInSlotsOfItsOwn) {
    testing::EngineFixture a, b;
    Scene& sa = a.open("s", oneObject);
    Scene& sb = b.open("s", oneObject);
    GameObject& oa = *sa.objects()[0];
    GameObject& ob = *sb.objects()[0];
    // Both are the first object of their engine, so they share the slot.
    ASSERT_EQ(oa.handle().slot, ob.handle().slot);
    EXPECT_NE(oa.handle().engine, ob.handle().engine);
    EXPECT_EQ(oa.handle().get(), &oa);
    EXPECT_EQ(ob.handle().get(), &ob);
    EXPECT_EQ(ObjectHandle::unpack(ob.handle().packed()).get(), &ob);
    EXPECT_EQ(a.engine->objects().find(ob.handle()), nullptr);
    EXPECT_FALSE(ObjectHandle{});
}

TEST(ObjectHandles, AHandleOfAnEndedEngineFindsNothingInTheEngineAfterIt) {
    auto first = std::make_unique<testing::EngineFixture>();
    ObjectHandle kept = first->open("s", oneObject).objects()[0]->handle();
    ASSERT_TRUE(kept);
    first.reset();
    EXPECT_FALSE(kept);
    // The next engine takes the index the first one gave back, and builds the same scene.
    testing::EngineFixture next;
    GameObject& o = *next.open("s", oneObject).objects()[0];
    ASSERT_EQ(o.handle().engine, kept.engine);
    ASSERT_EQ(o.handle().slot, kept.slot);
    EXPECT_FALSE(kept);
    EXPECT_EQ(o.handle().get(), &o);
}

class Waiter : public Behaviour {
  public:
    bool resumed = false;
    Routine wait() {
        co_await nextFrame();
        resumed = true;
    }
};

void waiterScene(Scene& s) {
    s.createObject("waiter").addBehaviour<Waiter>();
}

TEST(ObjectHandles, AnObjectOfAnotherEngineHandedToASceneIsRefused) {
    testing::EngineFixture a, b;
    Scene& sa = a.open("s", waiterScene);
    Scene& sb = b.open("s", waiterScene);
    GameObject& theirs = *sb.objects()[0];
    Waiter& waiter = *theirs.getBehaviour<Waiter>();
#ifdef NDEBUG
    // A release build logs the fault and leaves both engines as they were.
    sa.destroy(theirs);
    sa.startRoutine(waiter, waiter.wait());
    a.steps(2);
    b.steps(2);
    EXPECT_FALSE(theirs.destroyed());
    EXPECT_EQ(sa.runningRoutines(), 0u);
    EXPECT_FALSE(waiter.resumed);
    EXPECT_EQ(a.log.count(LogLevel::Error), 2u);
    EXPECT_TRUE(b.log.lines.empty());
#else
    EXPECT_DEATH(sa.destroy(theirs), "another engine");
    EXPECT_DEATH(sa.startRoutine(waiter, waiter.wait()), "another engine");
#endif
}

}  // namespace
}  // namespace qv
