// Visibility, weak handles, random numbers, routine frames, the trace and determinism.
#include <gtest/gtest.h>

#include <set>

#include "art/pictures.hpp"
#include "platform/headless/replay.hpp"
#include "platform/headless/script.hpp"
#include "support/engine_fixture.hpp"

namespace qv {
namespace {

class Leaver : public Behaviour {
  public:
    int invisible = 0;
    // Half a unit a frame: with its half width of 0.4 the sprite is past the 8.9 edge at 9.3
    // units, after about 19 of the 60 frames.
    void update() override { transform().translate({0.5f, 0, 0}); }
    void onBecameInvisible() override { ++invisible; }
};

TEST(Visibility, OnceEachTimeTheSpriteLeavesTheView) {
    testing::EngineFixture f;
    Scene& s = f.open("v", [](Scene& sc) {
        GameObject& o = sc.createObject("o");
        o.addSprite(pictures::rayBullet, {0.8f, 0.1f}, {});
        o.addBehaviour<Leaver>();
    });
    GameObject& o = *s.objects()[0];
    auto* l = o.getBehaviour<Leaver>();
    f.steps(60);  // 30 units to the right: well out of the 8.9-unit half width
    EXPECT_EQ(l->invisible, 1);
    // Back in view, so it can leave a second time: the count goes up on the change from seen to
    // unseen, not on each frame out of view.
    o.transform().setPosition({0, 0, 0});
    f.steps(60);
    EXPECT_EQ(l->invisible, 2);
    // A sprite parked out of view from the start never "leaves".
    o.transform().setPosition({100, 100, 0});
    f.steps(1);
    EXPECT_EQ(l->invisible, 2);
}

TEST(RandomNumbers, IntegerRangesAreHalfOpenAndFloatRangesClosed) {
    Random r(42);
    std::set<int> seen;
    // The seed is fixed, so each run draws the same numbers; 2000 draws are far more than the
    // values 1 to 4 need to turn up.
    for (int i = 0; i < 2000; ++i) {
        int v = r.range(1, 5);
        ASSERT_GE(v, 1);
        ASSERT_LT(v, 5);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 4u);
    // An empty range gives its lower bound.
    EXPECT_EQ(r.range(3, 3), 3);
    for (int i = 0; i < 2000; ++i) {
        float v = r.range(-2.0f, 2.0f);
        ASSERT_GE(v, -2.0f);
        ASSERT_LE(v, 2.0f);
    }
    Random a(7), b(7);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(a.next(), b.next());
}

class Spawner : public Behaviour {
  public:
    void start() override { startRoutine(loop()); }
    Routine loop() {
        // The wait gives control back on each round; without it the loop would never let the frame
        // go on.
        for (;;) {
            co_await waitSeconds(0.1f);
            startRoutine(shortLived());
        }
    }
    Routine shortLived() { co_await nextFrame(); }
};

TEST(Routines, FramesComeFromTheScenePool) {
    testing::EngineFixture f;
    Scene& s = f.open("r", [](Scene& sc) { sc.createObject("o").addBehaviour<Spawner>(); });
    // 600 frames at 60 a second are ten seconds, in which the loop starts about a hundred short
    // routines. The checks say that none needed the heap and that the finished ones are gone.
    f.steps(600);
    EXPECT_EQ(s.routinePool().heapFallbacks(), 0u);
    EXPECT_LE(s.runningRoutines(), 2u);  // the loop, and a short one waiting for its frame
}

class Sleeper : public Behaviour {
  public:
    bool woke = false;
    Routine sleep(float seconds) {
        co_await waitSeconds(seconds);
        woke = true;
    }
};

// A routine reads the clock of its owner's engine, whichever engine stepped last on the thread.
TEST(Routines, WaitByTheClockOfTheirOwnEngine) {
    testing::EngineFixture young, old;
    Scene& s = young.open("r", [](Scene& sc) { sc.createObject("o").addBehaviour<Sleeper>(); });
    old.open("r", [](Scene&) {});
    old.steps(600);  // ten seconds ahead of the young engine
    Sleeper& sleeper = *s.objects()[0]->getBehaviour<Sleeper>();
    sleeper.startRoutine(sleeper.sleep(1.0f));
    young.steps(59);
    EXPECT_FALSE(sleeper.woke);
    young.steps(1);
    EXPECT_TRUE(sleeper.woke);
    EXPECT_EQ(s.routinePool().heapFallbacks(), 0u);
}

TEST(TraceFormat, LinesCarryFrameTimeEventAndExactNumbers) {
    testing::EngineFixture f;
    f.trace.setClock(12, 0.2);
    // 0.1f must print as 0.1, without the digits it gains when widened to double. Fields come out
    // in the order of the calls, and the quote inside the string is escaped.
    f.trace.event("spawn")
        .field("kind", "square")
        .field("x", 0.1f)
        .field("slot", 3)
        .field("placed", true)
        .null("tag")
        .field("quote", "a\"b");
    ASSERT_EQ(f.lines.size(), 1u);
    EXPECT_EQ(f.lines[0], R"({"frame":12,"t":0.2,"event":"spawn","kind":"square","x":0.1,"slot":3,)"
                          R"("placed":true,"tag":null,"quote":"a\"b"})");
}

// Texts come from outside (a script's typed text, a name): the line stays UTF-8 whatever bytes
// they hold, characters kept as they are and each stray byte read as U+FFFD.
TEST(TraceFormat, TextsThatAreNotUtf8BecomeReplacementCharacters) {
    struct Case {
        std::string_view text;
        std::string_view written;
    } cases[] = {
        {"Zoë 名前 🙂", "Zoë 名前 🙂"},
        {"Ann\xff", R"(Ann\ufffd)"},
        {"\xc3(", R"(\ufffd()"},                    // a lead byte without its continuation
        {"\xe2\x82", R"(\ufffd\ufffd)"},            // cut short at the end
        {"\xc0\xaf", R"(\ufffd\ufffd)"},            // an overlong "/"
        {"\xed\xa0\x80", R"(\ufffd\ufffd\ufffd)"},  // a surrogate
        {"\xf4\x90\x80\x80", R"(\ufffd\ufffd\ufffd\ufffd)"},  // past U+10FFFF
    };
    for (const Case& c : cases) {
        testing::EngineFixture f;
        f.trace.setClock(0, 0);
        f.trace.event("log").field("text", c.text);
        ASSERT_EQ(f.lines.size(), 1u);
        EXPECT_EQ(f.lines[0],
                  R"({"frame":0,"t":0,"event":"log","text":")" + std::string(c.written) + R"("})");
    }
}

TEST(Script, ParsesInputsAndNamesTheBadLine) {
    // Six lines but five inputs, as the comment line gives none; 2.5 s at 60 frames a second is
    // frame 150.
    auto ok = parseScript(
        "# warm-up\n2.5 tap 960 540\n3 focus off\n4 focus on\n5 text Ann Lee\n6 key Return\n");
    ASSERT_TRUE(std::holds_alternative<std::vector<ScriptInput>>(ok));
    auto& in = std::get<std::vector<ScriptInput>>(ok);
    ASSERT_EQ(in.size(), 5u);
    EXPECT_EQ(in[0].event.kind, InputEvent::Kind::Tap);
    EXPECT_FLOAT_EQ(in[0].event.x, 960);
    EXPECT_FALSE(in[1].event.focused);
    EXPECT_EQ(in[3].event.text, "Ann Lee");
    EXPECT_EQ(frameForTime(2.5, 60), 150u);

    struct Bad {
        const char* text;
        int line;
    } cases[] = {{"1 tap 3\n", 1},    {"1 tap 1 1\nx tap 1 1\n", 2}, {"2 tap 1 1\n1 tap 1 1\n", 2},
                 {"\n\n1 jump\n", 3}, {"1 focus maybe\n", 1},        {"1 key\n", 1}};
    for (const Bad& b : cases) {
        auto r = parseScript(b.text);
        ASSERT_TRUE(std::holds_alternative<ScriptError>(r)) << b.text;
        EXPECT_EQ(std::get<ScriptError>(r).line, b.line) << b.text;
    }
}

TEST(Replay, RecordingRoundTripsThroughItsFile) {
    Recording r;
    r.seed = 99;
    r.screen = {1280, 720};
    r.fps = 30;
    r.scene = "game";
    r.installer = "com.android.vending";
    r.language = "pt_BR";
    r.online = true;
    r.deviceId = "0123456789abcdef0123456789abcdef";
    r.startUnixSeconds = 1798080000;
    r.prefs = {{"bestTime", true, 0, "60"}, {"plays", false, 3, ""}, {"odd key", true, 0, ""}};
    r.inputs = {
        {10, {InputEvent::Kind::Tap, 960.25f, 0.1f, true, {}}},
        {11, {InputEvent::Kind::Text, 0, 0, true, "Ann 100%"}},
        {12, {InputEvent::Kind::Focus, 0, 0, false, {}}},
        {13, {InputEvent::Kind::Resize, 1280, 720, true, {}}},
        {14, {InputEvent::Kind::Online, 0, 0, false, {}}},
        {15, {InputEvent::Kind::Backend, 0, 0, true, R"({"id":1,"ok":true,"player_id":"p 1"})"}}};
    r.deviceId = "0123456789abcdef0123456789abcdef";
    r.localLeaderboard = true;
    // The second waits for the service's verdict on its submission "17".
    r.outbox = {{4, 75, "High Score", {}, {}}, {5, 80, "High Score", "T.5", "17"}};
    r.ticket = "3A9F.8F61.11400714819323198485.1798165751.5c0e";
    r.ticketStock = {{"T.1", 1800757751}, {"T.2", 1800757752}};
    r.frames = 500;
    auto file = std::filesystem::temp_directory_path() / "qv_replay_roundtrip.qvreplay";
    ASSERT_TRUE(writeRecording(r, file));
    auto back = readRecording(file);
    ASSERT_TRUE(std::holds_alternative<Recording>(back)) << std::get<std::string>(back);
    Recording& b = std::get<Recording>(back);
    EXPECT_EQ(b.seed, 99u);
    EXPECT_EQ(b.screen.width, 1280);
    EXPECT_EQ(b.installer, "com.android.vending");
    EXPECT_EQ(b.deviceId, r.deviceId);
    EXPECT_EQ(b.startUnixSeconds, 1798080000);
    EXPECT_EQ(b.prefs, r.prefs);
    ASSERT_EQ(b.inputs.size(), 6u);
    EXPECT_EQ(b.inputs[4].event.kind, InputEvent::Kind::Online);
    EXPECT_FALSE(b.inputs[4].event.focused);
    EXPECT_EQ(b.inputs[5].event.kind, InputEvent::Kind::Backend);
    EXPECT_EQ(b.inputs[5].event.text, r.inputs[5].event.text);
    EXPECT_EQ(b.deviceId, r.deviceId);
    EXPECT_TRUE(b.localLeaderboard);
    ASSERT_EQ(b.outbox.size(), 2u);
    EXPECT_EQ(b.outbox[0].value, 75);
    EXPECT_EQ(b.outbox[0].statistic, "High Score");
    EXPECT_EQ(b.outbox[0].ticket, "");
    EXPECT_EQ(b.outbox[1].ticket, "T.5");
    EXPECT_EQ(b.outbox[0].submission, "");
    EXPECT_EQ(b.outbox[1].submission, "17");
    EXPECT_EQ(b.ticket, r.ticket);
    ASSERT_EQ(b.ticketStock.size(), 2u);
    EXPECT_EQ(b.ticketStock[1].text, "T.2");
    EXPECT_EQ(b.ticketStock[1].expiresAt, 1800757752);
    EXPECT_EQ(b.inputs[3].event.kind, InputEvent::Kind::Resize);
    EXPECT_EQ(b.inputs[3].event.x, 1280);
    EXPECT_EQ(b.inputs[0].event.x, 960.25f);
    EXPECT_EQ(b.inputs[0].event.y, 0.1f);
    EXPECT_EQ(b.inputs[1].event.text, "Ann 100%");
    EXPECT_FALSE(b.inputs[2].event.focused);
    EXPECT_EQ(b.frames, 500u);
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

class Woken : public Behaviour {
  public:
    // Static, so the counts outlive the instance that the test destroys. The whole program shares
    // them, so a test sets them to zero before use.
    static int awakes, starts;
    void awake() override { ++awakes; }
    void start() override { ++starts; }
};
int Woken::awakes = 0;
int Woken::starts = 0;

void buildWoken(GameObject& o) {
    o.setTag("effect");
    o.addSprite(pictures::hitEffect, {1, 1}, {});
    o.addBehaviour<Woken>();
}

TEST(Instances, MadeDuringPlayWakeAtOnceStartNextFrameAndGoWhenTheirTimeIsUp) {
    testing::EngineFixture f;
    Scene& s = f.open("i", [](Scene&) {});
    Woken::awakes = Woken::starts = 0;
    GameObject& e = s.instantiate(buildWoken, {1, 2, 0}, 30);
    // The weak handle can still be asked once the object has gone, when the plain reference e may
    // no longer be used.
    Ref<Woken> ref(e.handle(), e.getBehaviour<Woken>());
    EXPECT_EQ(Woken::awakes, 1);
    EXPECT_EQ(Woken::starts, 0);
    EXPECT_EQ(e.transform().position(), (Vec3{1, 2, 0}));
    EXPECT_FLOAT_EQ(e.transform().rotation(), 30);
    // Asked for between frames, so 0.4 s counts from the next frame's time.
    s.destroy(e, 0.4f);
    f.steps(1);
    EXPECT_EQ(Woken::starts, 1);
    // 0.4 s is 24 frames at 60 a second, counted from the first step: after 1 + 23 steps the
    // object is still there, and step 25 takes it.
    f.steps(23);  // 23 frames on: still there
    EXPECT_TRUE(ref);
    EXPECT_EQ(s.findWithTag("effect"), &e);
    f.steps(1);  // 24 frames, 0.4 s on: gone at the end of that frame
    EXPECT_FALSE(ref);
    EXPECT_EQ(s.findWithTag("effect"), nullptr);
}

// Of the three sources one sounds by itself: bang is enabled and plays on enable, silent is
// disabled, and onCall is enabled but waits to be played.
void buildNoisy(GameObject& o) {
    o.setTag("noisy");
    o.addAudio(ClipId{7, "bang"}, true);
    o.addAudio(ClipId{8, "silent"}, false);
    o.addAudio(ClipId{9, "onCall"}, true).playOnEnable = false;
}

// An instance made during play starts its sources that play on enable once it is active, as
// scene objects do when they are activated; one made and put away in the same frame (a pool
// being filled) stays silent until it is shown.
TEST(Instances, StartTheirSoundsWhenTheyBecomeActive) {
    testing::EngineFixture f;
    Scene& s = f.open("i", [](Scene&) {});
    s.instantiate(buildNoisy, {0, 0, 0});
    GameObject& pooled = s.instantiate(buildNoisy, {0, 0, 0});
    // Put away before a frame has run, so its bang has not started: the step below yields one
    // sound, from the first instance, and activation gives the second.
    pooled.setActive(false);
    f.steps(1);
    EXPECT_EQ(f.audio.started, (std::vector<std::string>{"bang"}));
    EXPECT_EQ(f.events("sound").size(), 1u);
    pooled.setActive(true);
    f.steps(1);
    EXPECT_EQ(f.audio.started, (std::vector<std::string>{"bang", "bang"}));
}

// A source that goes with its object or its scene is let go by the sink, even when its last
// sound was an effect played on a disabled source: game after game, nothing piles up.
TEST(Instances, TheirSoundSourcesGoWithThemAndWithTheScene) {
    testing::EngineFixture f;
    Scene& s = f.open("a", [](Scene&) {});
    GameObject& destroyed = s.instantiate(buildNoisy, {0, 0, 0});
    GameObject& kept = s.instantiate(buildNoisy, {0, 0, 0});
    f.steps(1);
    destroyed.audioSources()[1].play();  // a disabled source's effect, as a button's click
    kept.audioSources()[2].play();
    // Two bangs from the step, plus silent on one object and onCall on the other. Destroying the
    // first object takes its bang and its silent, which leaves two; the change of scene takes the
    // rest.
    EXPECT_EQ(f.audio.playing.size(), 4u);
    s.destroy(destroyed);
    f.steps(1);
    EXPECT_EQ(f.audio.playing.size(), 2u);
    f.engine->registerScene("b", [](Scene&) {});
    // As with destroy above, a step must follow before the sink is looked at. The scene s and the
    // object kept are not to be used after it.
    f.engine->loadScene("b");
    f.steps(1);
    EXPECT_TRUE(f.audio.playing.empty());
}

}  // namespace
}  // namespace qv
