/*
 * Drives the loading screen with one tween and two routines that start together when the component
 * is enabled. The tween moves the bar and sets isCanLoad at its end; LoadSceneRoutine polls that
 * flag each frame to decide when the wanted scene may activate. The scene name and the first-load
 * flag are static, so they carry over from one loading screen to the next.
 */
#include "persistence/Loading.h"

#include "localization/GameText.h"
#include "localization/QvLocalizationManager.h"
#include "platform/core/StaticState.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneLoadOperation.h"
#include "platform/tween/TweenService.h"

namespace ps {

struct LoadingReset {
    static void Reset() {
        Loading::_sceneName.clear();
        Loading::_firstLoad = true;
    }
};

namespace {
const bool registered = StaticState::Register([] { LoadingReset::Reset(); });
}

void Loading::LoadScene(std::string sceneName) {
    (void)registered;
    // Stored before the load, because the loading scene's component takes its target from this
    // static.
    _sceneName = std::move(sceneName);
    if (Engine* engine = Engine::Current()) engine->LoadScene(SCENE_NAME);
}

void Loading::SetFill(float amount) {
    fill_ = amount;
    if (Image* image = _loadProgressImage.get()) image->SetFillAmount(amount);
}

void Loading::onEnabled() {
    SetFill(0.0f);
    const float duration = _firstLoad ? _firstLoadTime : _loadTime;
    // Each callback tests this Ref, so a tween step after the component is gone reads 0 and writes
    // nothing.
    Ref<Loading> self(this);
    engine()
        .tweens()
        .TweenFloat([self] { return self ? self->fill_ : 0.0f; },
                    [self](float v) {
                        if (self) self->SetFill(v);
                    },
                    1.0f, duration)
        .SetEase(Ease::Linear)
        .SetTarget(this)
        .OnComplete([self] {
            if (self) self->isCanLoad = true;
        });
    isCanLoad = false;
    StartRoutine(LoadSceneRoutine());
    StartRoutine(DotsRoutine());
    // Cleared only after the duration was chosen above, so the next loading screen takes
    // _loadTime.
    _firstLoad = false;
}

void Loading::onDestroyed() {
    engine().tweens().KillAll(false);
}

Routine Loading::LoadSceneRoutine() {
    co_await WaitSeconds(1.0);
    // Read after the wait, so a name stored during that second still counts.
    const std::string name = _sceneName.empty() ? DEFAULT_SCENE : _sceneName;
    const std::shared_ptr<SceneLoadOperation> load = engine().LoadSceneAsync(name);
    load->allowSceneActivation = false;
    // A load that failed (the engine has stopped with the file's error) or was replaced by
    // another LoadScene will never be done: the routine ends with it.
    while (!load->isDone() && !load->failed() && !load->cancelled()) {
        // With the load at 0.9 and the bar at 0.6 this keeps writing false; the first pass after
        // the tween completes writes true.
        if (load->progress() >= 0.9f) load->allowSceneActivation = isCanLoad;
        co_await NextFrame();
    }
}

Routine Loading::DotsRoutine() {
    auto* texts = QvTools::QvLocalizationManager::Instance();
    const std::string base = texts ? texts->GetLocalText(QvTools::GameText::LOADING) : "";
    if (Label* label = _loadText.get()) label->text = base;
    int dots = 0;
    for (;;) {
        if (Label* label = _loadText.get()) label->text = base + std::string(dots, '.');
        // At 3 the next count would be 4, so it returns to 0.
        dots = dots + 1 == 4 ? 0 : dots + 1;
        co_await WaitSeconds(1.0);
    }
}

}  // namespace ps
