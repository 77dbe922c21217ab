// The particle system: effect files, emitters over time, world emitters and trails as the host
// moves, and the batch the effect is drawn in.
#include "engine/particles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"
#include "toolkit/particle_content.h"

namespace {

using engine::EffectTemplate;
using engine::ParticleSystem;
using engine::ParticleTemplate;

// Goes through a real file and Assets, so the tests read JSON by the same path as a shipped
// effect. A text that fails to load marks the test as failed but does not stop it: the caller goes
// on with a default EffectTemplate, so callers check the emitter count with ASSERT before
// indexing.
EffectTemplate Parse(const std::string& text, std::string* error = nullptr) {
  TempDir dir;
  dir.Write("Effect/Fx.json", text);
  engine::Assets assets(dir.path());
  std::string e;
  auto t = EffectTemplate::Load(assets, "Effect/Fx", e);
  if (error) *error = e;
  if (!t) ADD_FAILURE() << e;
  return t ? *t : EffectTemplate{};
}

// One row of the table below: a text with a single mistake in it and the words the loader must use
// for that mistake.
struct BadFile {
  const char* name;
  const char* text;
  // Matched as a substring, so the wording around it may change without touching the table.
  const char* says;  // a fragment of the error line
};

class BrokenEffectFile : public ::testing::TestWithParam<BadFile> {};

// Load must return nothing and fill the error with two things: the effect's path without its
// extension, and the reason. Both are looked for separately, so their order in the line is free.
TEST_P(BrokenEffectFile, IsRefusedWithTheFileAndTheReason) {
  TempDir dir;
  dir.Write("Effect/Broken.json", GetParam().text);
  engine::Assets assets(dir.path());
  std::string error;
  EXPECT_FALSE(EffectTemplate::Load(assets, "Effect/Broken", error));
  EXPECT_NE(error.find("特效格式错误：Effect/Broken"), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;
}

// A nested key is reported by its full path with a zero-based index: the misspelt key in the
// second emitter comes out as emitters[1].sped. The lambda turns each row's name into the test's
// name, so names must be unique and hold only letters, digits and underscores, as GoogleTest
// demands.
INSTANTIATE_TEST_SUITE_P(
    Effects, BrokenEffectFile,
    ::testing::Values(
        BadFile{"NotJson", "{", "parse"}, BadFile{"NotAnObject", "[1, 2]", "wants an object"},
        BadFile{"MisspeltKey", R"({"colourStart": [1, 1, 1, 1]})", "colourStart"},
        BadFile{"MisspeltKeyOfAnEmitter", R"({"emitters": [{"rate": 1}, {"sped": 3}]})", "emitters[1].sped"},
        BadFile{"MisspeltKeyOfTheTrail", R"({"trail": {"tiem": 1}, "emitters": [{}]})", "trail.tiem"},
        BadFile{"TextForANumber", R"({"rate": "10"})", "rate wants a number"},
        BadFile{"TrueForANumber", R"({"burst": true})", "burst wants a number"},
        BadFile{"NumberForAFlag", R"({"loop": 1})", "loop wants true or false"},
        BadFile{"SpreadBeyondACircle", R"({"spread": 400})", "spread is out of range"},
        BadFile{"TooManyParticles", R"({"maxParticles": 100000})", "maxParticles is out of range"},
        BadFile{"HugeNumber", R"({"gravity": 1e300})", "gravity is out of range"},
        BadFile{"NoLife", R"({"lifeMin": 0})", "life must be positive"},
        BadFile{"SpeedsUpsideDown", R"({"speedMin": 5, "speedMax": 1})", "speedMax is below speedMin"},
        BadFile{"ThreeColourNumbers", R"({"colorStart": [1, 1, 1]})", "colorStart wants four numbers"},
        BadFile{"KeysOutOfOrder", R"({"sizeKeys": [[0.5, 1], [0.2, 2]]})", "sizeKeys wants times"},
        BadFile{"ColourKeyTooShort", R"({"colorKeys": [[0, 1, 1, 1]]})", "colorKeys has a key"},
        BadFile{"NoEmitters", R"({"emitters": []})", "emitters wants one to sixteen"},
        BadFile{"UnknownShape", R"({"shape": "heart"})", "shape wants"},
        BadFile{"NoScale", R"({"scale": 0, "rate": 1})", "scale is out of range"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EffectFile, AMissingFileIsNamed) {
  TempDir dir;
  engine::Assets assets(dir.path());
  std::string error;
  EXPECT_FALSE(EffectTemplate::Load(assets, "Effect/Gone", error));
  // Compared whole, unlike the format errors: a missing file has its own message and no further
  // reason after the path.
  EXPECT_EQ(error, "特效不存在：Effect/Gone");
}

TEST(EffectFile, OneEmitterOrSeveralWithAScaleAndATrail) {
  // With no "emitters" list, the keys at the top level describe the one emitter.
  const EffectTemplate one = Parse(R"({"rate": 5, "shape": "spark", "stretch": 0.1})");
  ASSERT_EQ(one.emitters.size(), 1u);
  EXPECT_EQ(one.emitters[0].rate, 5);
  EXPECT_EQ(one.emitters[0].shape, engine::ParticleShape::Spark);
  EXPECT_FALSE(one.trail);
  const EffectTemplate many = Parse(R"({"scale": 0.01, "trail": {"time": 0.5, "widthStart": 8},
    "emitters": [{"burst": 3, "world": true}, {"delay": 0.2, "colorKeys": [[0, 1, 0, 0, 1], [1, 0, 0, 1, 0]]}]})");
  // Stops here on a wrong count, since the lines below index the second emitter.
  ASSERT_EQ(many.emitters.size(), 2u);
  EXPECT_FLOAT_EQ(many.scale, 0.01f);
  EXPECT_TRUE(many.emitters[0].world);
  EXPECT_FLOAT_EQ(many.emitters[1].delay, 0.2f);
  ASSERT_TRUE(many.trail);
  EXPECT_FLOAT_EQ(many.trail->widthStart, 8);
}

// Every effect the game ships reads, and every particle of a one-shot effect is gone before the
// pooled effect that plays it goes back to its pool: nothing is cut off, and nothing covers the
// board longer than its effect's time.
TEST(EffectFile, EveryShippedEffectReadsAndEndsWithinItsTime) {
  // Seconds each one-shot effect is given before it must have nothing left to show. A new one-shot
  // effect needs a row here, because the folder walk below only checks that files load.
  const std::vector<std::pair<std::string, float>> timed = {{"Effect/ClearBlockEff_0", 2},
                                                            {"Effect/ClearBlockEff_1", 2},
                                                            {"Effect/ClearBlockEff_2", 2},
                                                            {"Effect/ClearBlockEff_3", 2},
                                                            {"Effect/ClearBlockEff_4", 2},
                                                            {"Effect/ClearBlockEff_5", 2},
                                                            {"Effect/Wood", 2},
                                                            {"Effect/Wood2", 2},
                                                            {"Effect/Stone", 2},
                                                            {"Effect/Stone2", 2},
                                                            {"Effect/Bom", 1},
                                                            {"Effect/Victory_Left", 4},
                                                            {"Effect/Victory_Right", 4}};
  engine::Assets assets(PELMORA_ASSETS_DIR);
  int files = 0;
  const std::filesystem::path root = std::filesystem::path(PELMORA_ASSETS_DIR) / "Effect";
  // Every file under the folder is taken for an effect, whatever its extension, so a file of
  // another kind put there fails the test.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_directory()) continue;
    // Effects may sit in folders of their own ("Effect/Box/smallstar_tx").
    const std::string path =
        "Effect/" + entry.path().lexically_relative(root).replace_extension().generic_string();
    std::string error;
    EXPECT_TRUE(EffectTemplate::Load(assets, path, error)) << error;
    ++files;
  }
  // Keeps the walk from passing on an empty or half-filled folder: thirteen timed effects and two
  // looping ones make at least 15 files.
  EXPECT_GE(files, static_cast<int>(timed.size()) + 2);  // with the looping Block and flareStar
  for (const auto& [path, seconds] : timed) {
    std::string error;
    auto t = EffectTemplate::Load(assets, path, error);
    ASSERT_TRUE(t) << error;
    toolkit::ParticleContent effect(*t, 7);
    // An effect that never emitted anything would also count as ended, so it must have shown a
    // particle at some step.
    bool emitted = false;
    // Steps of 16 ms, about 60 frames a second: an effect given 2 seconds gets about 125 of them.
    for (float time = 0; time < seconds; time += 0.016f) {
      effect.Advance(0.016f);
      emitted = emitted || effect.liveParticles() > 0;
    }
    EXPECT_TRUE(emitted) << path;
    EXPECT_FALSE(effect.alive()) << path << " still shows after " << seconds << " s";
  }
}

// A template that emits nothing by itself and whose particles stand still for exactly one second.
// Equal minimum and maximum leave nothing to chance, so each test switches on only what it
// measures.
ParticleTemplate Still() {
  ParticleTemplate t;
  t.rate = 0;
  t.speedMin = t.speedMax = 0;
  t.lifeMin = t.lifeMax = 1;
  return t;
}

TEST(Emitter, ABurstWaitsForItsDelayAndARateFillsUpToTheCap) {
  ParticleTemplate t = Still();
  t.burst = 5;
  t.delay = 0.1f;
  ParticleSystem burst(t, 1);
  burst.Play();
  for (int i = 0; i < 5; ++i) burst.Advance(0.016f);  // 0.08 s
  EXPECT_TRUE(burst.particles().empty());
  for (int i = 0; i < 2; ++i) burst.Advance(0.016f);  // 0.112 s
  EXPECT_EQ(burst.particles().size(), 5u);

  ParticleTemplate r = Still();
  // 1000 a second asks for 16 particles in each 16 ms step, more than the cap of 10 already in the
  // first one.
  r.rate = 1000;
  r.maxParticles = 10;
  r.loop = true;
  ParticleSystem stream(r, 1);
  stream.Play();
  // Read after Play() and before the first step, so growth during emission would show up as a
  // different capacity.
  const size_t room = stream.particles().capacity();
  // 1.6 seconds, longer than the one-second life: the first particles die and are replaced, and
  // the count still has to stand at the cap.
  for (int i = 0; i < 100; ++i) stream.Advance(0.016f);
  EXPECT_EQ(stream.particles().size(), 10u);
  EXPECT_EQ(stream.particles().capacity(), room);  // its storage was reserved at the start
}

TEST(Emitter, GravityPullsDragBrakesAndSpinTurns) {
  ParticleTemplate t = Still();
  t.burst = 1;
  t.speedMin = t.speedMax = 100;
  t.angle = 0;
  t.spread = 0;
  t.gravity = 200;
  t.drag = 1;
  t.spinMin = t.spinMax = 90;
  ParticleSystem s(t, 1);
  s.Play();
  // This step only brings the particle into being; the 50 steps after it make the half second that
  // the expected values are worked out for, well inside its one-second life.
  s.Advance(0.001f);  // born
  for (int i = 0; i < 50; ++i) s.Advance(0.01f);
  ASSERT_EQ(s.particles().size(), 1u);
  const engine::Particle& p = s.particles()[0];
  // Drag 1 over a 0.01 s step takes one per cent of the speed, and 0.99^50 is about 0.605, so vx
  // should be near 60.5, between the bounds of 55 and 65.
  EXPECT_LT(p.vx, 100 * 0.65f);  // braked: 0.99^50 of its speed
  EXPECT_GT(p.vx, 100 * 0.55f);
  // Drag 1 makes the fall approach 200 units a second; after half a second it has reached about
  // 200 * (1 - 0.605) = 79.
  EXPECT_NEAR(p.vy, 200 * (1 - std::pow(0.99f, 50)), 0.5);  // 200 a second squared, braked too
  EXPECT_GT(p.y, 0);                                        // downwards
  // 90 degrees a second for half a second; the tolerance of 1 leaves room for the step of its
  // birth.
  EXPECT_NEAR(p.rotation, 45, 1);
}

// Key times are fractions of the particle's life, not seconds, and values between two keys are
// interpolated linearly.
TEST(Emitter, KeysGiveSizeAndColourOverLife) {
  ParticleTemplate t = Still();
  t.sizeKeys = {{0, 10}, {0.5f, 30}, {1, 0}};
  t.colorKeys = {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 0}}};
  ParticleSystem s(t, 1);
  // Made by hand and never emitted: SizeOf and ColorOf work from the age and life of the particle
  // they are given, so no stepping is needed.
  engine::Particle p;
  p.life = 2;
  struct Case {
    float age, size, red, alpha;
  };
  // With a life of 2, age 0.5 is a quarter of the way: halfway from 10 to 30 gives size 20, and
  // red has fallen from 1 to 0.75. Age 3 is past the end of life and must hold the last key
  // instead of running beyond it.
  for (const Case c : {Case{0, 10, 1, 1}, Case{0.5f, 20, 0.75f, 0.75f}, Case{1, 30, 0.5f, 0.5f},
                       Case{2, 0, 0, 0}, Case{3, 0, 0, 0}}) {
    p.age = c.age;
    EXPECT_NEAR(s.SizeOf(p), c.size, 1e-4) << c.age;
    EXPECT_NEAR(s.ColorOf(p).r, c.red, 1e-4) << c.age;
    EXPECT_NEAR(s.ColorOf(p).a, c.alpha, 1e-4) << c.age;
  }
}

TEST(Emitter, OneSeedGivesOneEffect) {
  // Still() would not do here: with no speed every vx is 0, and the last check could not tell two
  // seeds apart.
  ParticleTemplate t;
  t.burst = 20;
  t.rate = 0;
  ParticleSystem a(t, 42), b(t, 42), c(t, 43);
  for (ParticleSystem* s : {&a, &b, &c}) {
    s->Play();
    s->Advance(0.05f);
  }
  ASSERT_EQ(a.particles().size(), 20u);
  for (size_t i = 0; i < 20; ++i) {
    // Compared exactly, without a tolerance: the same seed and the same steps must give the same
    // numbers bit for bit.
    EXPECT_EQ(a.particles()[i].x, b.particles()[i].x);
    EXPECT_EQ(a.particles()[i].vy, b.particles()[i].vy);
  }
  EXPECT_NE(a.particles()[0].vx, c.particles()[0].vx);
}

// A host that moves 100 units right: a world emitter's particles stay where they were emitted,
// a local emitter's move with it, and the trail stretches back to where the host was.
TEST(HostedEffect, WorldEmittersAndTheTrailStayBehindAsTheHostMoves) {
  // Both emitters differ only in "world". Lives of 5 seconds outlast the frames that follow, and
  // the trail's one second outlasts the 11 moving frames (0.176 s), so nothing has faded when the
  // positions are read. Each 10-unit move exceeds minDistance, so it leaves a trail point.
  const EffectTemplate t = Parse(R"({"trail": {"time": 1, "minDistance": 1},
    "emitters": [{"burst": 1, "rate": 0, "speedMin": 0, "speedMax": 0, "lifeMin": 5, "lifeMax": 5, "world": true},
                 {"burst": 1, "rate": 0, "speedMin": 0, "speedMax": 0, "lifeMin": 5, "lifeMax": 5}]})");
  toolkit::ParticleContent effect(t, 3);
  // Follow comes first, so the step emits and adds to the trail at the host's new place.
  auto frame = [&](float x) {
    effect.Follow(toolkit::Matrix::Translate(x, 50));
    effect.Advance(0.016f);
  };
  // Both bursts are emitted here, at root x 0, before the host sets off.
  frame(0);
  for (int x = 10; x <= 100; x += 10) frame(static_cast<float>(x));
  const engine::Particle& world = effect.system(0).particles().at(0);
  const engine::Particle& local = effect.system(1).particles().at(0);
  EXPECT_NEAR(world.x, -100, 1e-3);  // in the host's frame: it stayed at root x 0
  EXPECT_NEAR(local.x, 0, 1e-3);
  const auto& points = effect.trail()->points();
  ASSERT_GE(points.size(), 10u);
  EXPECT_NEAR(points.front().x, -100, 1e-3);
  EXPECT_NEAR(points.back().x, 0, 1e-3);  // the head is where the host is
  // Stopped, the trail shrinks from its old end and is gone after its time.
  effect.Stop();
  // 70 steps are 1.12 seconds, just over the trail's time of one second.
  for (int i = 0; i < 70; ++i) frame(100);
  EXPECT_TRUE(effect.trail()->points().empty());
  // Scaled to nothing for a frame, the host keeps what it left in the world where it was.
  effect.Play();
  frame(0);   // emitted at root x 0
  frame(30);  // ... and left there
  // A scale of zero has no inverse, so a root position cannot be turned into the host's frame
  // through this matrix. The next frame at 40 must still find the particle at root x 0, which is
  // -40 from the host.
  effect.Follow(toolkit::Matrix::Translate(30, 50) * toolkit::Matrix::Scale(0, 0));
  frame(40);
  EXPECT_NEAR(effect.system(0).particles().at(0).x, -40, 1e-3);
  // Played again, it starts afresh wherever the host is.
  effect.Play();
  // The host jumps from 40 to 500. A particle still tied to the old place would read -460 here,
  // not 0.
  frame(500);
  frame(500);
  EXPECT_NEAR(effect.system(0).particles().at(0).x, 0, 1e-3);
}

// A canvas that counts what it is asked to draw.
class CountingCanvas final : public toolkit::Canvas {
 public:
  // Sums over all calls until the canvas is dropped. Bitmap and index values are ignored; three
  // indices count as one triangle.
  void DrawTriangles(const toolkit::Bitmap*, const toolkit::Vertex* v, int vertexCount, const int*,
                     int indexCount) override {
    ++calls;
    triangles += indexCount / 3;
    for (int i = 0; i < vertexCount; ++i) {
      minX = std::min(minX, v[i].pos.x);
      maxX = std::max(maxX, v[i].pos.x);
    }
  }
  // Clips are ignored, so the measured extent is that of the whole geometry, even where a clip
  // would hide it.
  void PushClip(const toolkit::Rect&) override {}
  void PopClip() override {}
  int width() const override { return 720; }
  int height() const override { return 1280; }
  int calls = 0, triangles = 0;
  // Start inside out, so that the first vertex replaces both.
  float minX = 1e9f, maxX = -1e9f;
};

TEST(HostedEffect, EachEmitterIsOneBatchAtTheEffectsScale) {
  const EffectTemplate t = Parse(R"({"scale": 0.5, "emitters": [
    {"burst": 300, "maxParticles": 300, "rate": 0, "speedMin": 0, "speedMax": 0, "emitWidth": 200,
     "sizeStart": 10, "sizeEnd": 10, "lifeMin": 2, "lifeMax": 2, "shape": "chunk"},
    {"burst": 20, "maxParticles": 20, "rate": 0, "lifeMin": 2, "lifeMax": 2, "shape": "spark", "stretch": 0.1}]})");
  toolkit::ParticleContent effect(t, 5);
  // No Play() before it: the effect emits from its construction. One short step brings out both
  // bursts and leaves the sparks, which do have a speed range of their own, little time to leave
  // the bounds checked below.
  effect.Advance(0.016f);
  CountingCanvas canvas;
  toolkit::DrawContext ctx{canvas, 1, nullptr, {}, {}};
  effect.Draw(ctx, toolkit::Matrix::Translate(360, 640), 1);
  // One call for each emitter, however many particles it holds.
  EXPECT_EQ(canvas.calls, 2);
  // 300 chunks and 20 sparks, each a quad of two triangles: 640 in all.
  EXPECT_EQ(canvas.triangles, 2 * 320);
  // 200 units wide at half scale: within 50 units (and a particle's size) of the centre.
  EXPECT_GE(canvas.minX, 360 - 50 - 5);
  // Half of the width of 200 is 100, which the scale of 0.5 makes 50; the particle's size of 10
  // becomes 5, the margin added on each side.
  EXPECT_LE(canvas.maxX, 360 + 50 + 5);
}

}  // namespace
