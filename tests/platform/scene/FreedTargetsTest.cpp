// What a scene change or a destroy frees is never reached afterwards: scene events, delayed calls
// and tweens aimed at it are dropped, including for components that never ran a hook.
#include <gtest/gtest.h>

#include "platform/scene/SceneEvent.h"
#include "platform/scene/SceneLoadOperation.h"
#include "platform/tween/TweenService.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiTweens.h"
#include "support/Recorder.h"
#include "support/TestWorld.h"

using namespace ps;
using ps::test::Journal;

namespace {

// Its event is a reflected field, so scene JSON can fill in the targets.
class Announcer : public Component {
public:
    SceneEvent said;
    static void Reflect(TypeBuilder<Announcer>& t) { t.Field("said", &Announcer::said); }
};

class FreedTargetsTest : public testing::Test {
protected:
    // The types must be registered before a scene names them. The Journal is shared between tests,
    // so lines from an earlier one would upset Heard.
    FreedTargetsTest() {
        test::Recorder::Register();
        TypeRegistry::Global().Register<Announcer>("Announcer");
        TypeRegistry::Global().Register<Label>("Label");
        Journal::Shared().Clear();
    }
    bool Heard(const std::string& line) {
        const auto& l = Journal::Shared().lines;
        return std::find(l.begin(), l.end(), line) != l.end();
    }
    test::TestWorld world;
};

TEST_F(FreedTargetsTest, AKeptObjectsSceneEventSkipsTargetsOfAnUnloadedScene) {
    // The event's target is given by the object's id, "ear", and not by its name.
    world.LoadScene("First", R"({"objects": [
      {"id": "ann", "name": "Announcer", "components": [
        {"type": "Announcer", "said": [{"target": "ear", "op": "Ping"}]}]},
      {"id": "ear", "name": "Ear", "components": [{"type": "Recorder", "label": "ear"}]}
    ]})");
    SceneObject* kept = world.engine().FindObject("Announcer");
    world.engine().KeepAcrossLoads(*kept);
    auto* announcer = kept->GetComponent<Announcer>();
    // Raised once while the target exists, to show that the link works; otherwise the silence
    // after the second load would prove nothing.
    announcer->said.Raise();
    EXPECT_TRUE(Heard("ear.ping"));
    Journal::Shared().Clear();

    world.LoadScene("Second", R"({"objects": []})");
    announcer->said.Raise();  // the ear was freed with its scene
    EXPECT_FALSE(Heard("ear.ping"));
}

TEST_F(FreedTargetsTest, WorkAimedAtComponentsThatNeverWokeDiesWithThem) {
    world.LoadScene("First", R"({"objects": [
      {"name": "Sleeper", "active": false, "components": [
        {"type": "Recorder", "label": "sleeper"}, {"type": "Label", "text": "hi"}]}
    ]})");
    // An inactive object is found only when the search is told to include them.
    SceneObject* sleeper = world.engine().FindObject("Sleeper", /*includeInactive=*/true);
    ASSERT_NE(sleeper, nullptr);
    // At 60 frames a second, 0.05 s is three frames, so the call is still pending after the two
    // steps below.
    sleeper->GetComponent<test::Recorder>()->Invoke("Ping", 0.05);
    TweenService& tweens = world.engine().tweens();
    FadeLabel(tweens, *sleeper->GetComponent<Label>(), 0.0f, 0.5f);
    TweenLabelColor(tweens, *sleeper->GetComponent<Label>(), {1, 0, 0, 1}, 0.5f, true);
    world.Step(2);

    world.LoadScene("Second", R"({"objects": []})");
    // The tweens must be gone as soon as the load returns, before another frame could run their
    // setters.
    EXPECT_EQ(tweens.Count(), 0u);
    world.StepSeconds(1.0);  // the sanitizer build catches a setter writing freed memory
    EXPECT_FALSE(Heard("sleeper.ping"));
    EXPECT_EQ(world.engine().delayedCalls().PendingCount(), 0u);
}

TEST_F(FreedTargetsTest, LoadSceneDuringABackgroundLoadCancelsIt) {
    world.assets().Write("scenes/Slow.json", R"({"objects": [{"name": "S"}, {"name": "T"}]})");
    auto operation = world.engine().LoadSceneAsync("Slow");
    // Holds the loaded scene back, so the operation is still open when the next load arrives.
    operation->allowSceneActivation = false;
    world.Step(3);
    world.LoadScene("Quick", R"({"objects": [{"name": "Q"}]})");
    world.Step(3);
    EXPECT_FALSE(world.engine().fatalError().has_value());
    EXPECT_TRUE(operation->cancelled());
    // A cancelled load does not report itself as done, so code that waits for isDone() must look
    // at cancelled() too.
    EXPECT_FALSE(operation->isDone());
    EXPECT_EQ(world.engine().activeScene().name(), "Quick");
    EXPECT_EQ(world.engine().FindObject("S"), nullptr);
}

}  // namespace
