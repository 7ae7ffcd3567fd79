// Loading: the loading scene's component. Every change of scene goes through it: LoadScene(name)
// remembers the wanted scene and loads "Loading" at once; once enabled, the component fills the
// progress bar over _firstLoadTime (the first loading screen of the run) or _loadTime (every
// later one), waits one game second, loads the wanted scene ("Game" when none was named) in the
// background with its activation held back, and lets it activate at the first frame in which
// both the bar is full and the load waits at 0.9. Meanwhile the label shows the localized
// "loading" followed by 0, 1, 2, 3, 0, ... full stops, one step per game second. Destroying it
// kills every tween of the application. Main thread only.
#pragma once

#include <string>

#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Routine.h"
#include "platform/tween/TweenHandle.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace ps {

class Loading : public Component {
public:
    static constexpr const char* SCENE_NAME = "Loading";
    static constexpr const char* DEFAULT_SCENE = "Game";

    float _loadTime = 0.0f;       // [s] bar duration of every loading screen but the first
    float _firstLoadTime = 0.0f;  // [s] bar duration of the run's first loading screen
    Ref<Image> _loadProgressImage;
    Ref<Label> _loadText;
    bool isCanLoad = false;  // the bar is full: the wanted scene may activate

    // Remembers the scene to go to and loads the loading scene at once (next frame).
    static void LoadScene(std::string sceneName);

    static const std::string& SceneName() { return _sceneName; }
    static bool FirstLoad() { return _firstLoad; }

    void onEnabled() override;
    void onDestroyed() override;

    static void Reflect(TypeBuilder<Loading>& t) {
        t.Field("_loadTime", &Loading::_loadTime).AtLeast(0).AtMost(limits::kDuration);
        t.Field("_firstLoadTime", &Loading::_firstLoadTime).AtLeast(0).AtMost(limits::kDuration);
        t.Field("_loadProgressImage", &Loading::_loadProgressImage);
        t.Field("_loadText", &Loading::_loadText);
    }

private:
    Routine LoadSceneRoutine();
    Routine DotsRoutine();
    void SetFill(float amount);

    float fill_ = 0.0f;  // the bar's fill, also kept when no image is configured
    static inline std::string _sceneName;
    static inline bool _firstLoad = true;
    friend struct LoadingReset;
};

}  // namespace ps
