// Shared fixture for the screen tests: a headless world with every game type registered, the UI
// installed on a 540x960 window, a small text resource in the asset folder, two long UI clips
// and helpers that list the UI sounds played so far.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/RegisterGameTypes.h"
#include "platform/audio/AudioTestSupport.h"
#include "platform/audio/SoundSystem.h"
#include "platform/core/Device.h"
#include "platform/tween/TweenService.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiGroup.h"
#include "support/TestWorld.h"
#include "ui/GuiScreen.h"

namespace ps::test {

inline const char* kScreenTexts = R"(<Localization>
  <level EN="Level" RU="Уровень" CN="关卡" JP="レベル" DE="Stufe" PT="Nível"/>
  <tornado_alert EN="Tornado ready!" RU="Торнадо готов!" CN="龙卷风就绪！" JP="竜巻準備完了！" DE="Tornado bereit!" PT="Tornado pronto!"/>
  <coins EN="Coins" RU="Монеты" CN="金币" JP="コイン" DE="Münzen" PT="Moedas"/>
</Localization>)";

class ScreenTest : public testing::Test {
protected:
    ScreenTest() {
        RegisterGameTypes();
        Device::SetScreen(540, 960, 160);
        Device::SetLanguageOverride("en");
        Ui::Install(world.engine());
        world.assets().Write("Localization.xml", kScreenTexts);
        sound().AddClip(ToneClip("appear", 5.0f));
        sound().AddClip(ToneClip("click", 5.0f));
    }
    ~ScreenTest() override { Device::Reset(); }

    SoundManager& sound() { return SoundOf(world.engine()); }
    // Clip names of every UI sound still known to the manager, in start order.
    std::vector<std::string> UiSounds() {
        std::vector<std::string> out;
        for (SoundId id = 1; id < 256; ++id)
            if (auto info = sound().Find(id); info && info->category == SoundCategory::UI)
                out.push_back(info->clip);
        return out;
    }

    // A screen of type T on its own object with a group, in the given state.
    template <typename T = GuiScreen>
    T& MakeScreen(const std::string& name, bool shown, SceneObject* parent = nullptr) {
        SceneObject& o = world.Create(name, parent);
        o.AddComponent<RectTransform>();
        UiGroup& group = o.AddComponent<UiGroup>();
        group.alpha = shown ? 1.0f : 0.0f;
        group.catchesInput = shown;
        T& screen = o.AddComponent<T>();
        screen._canvasGroup = &group;
        o.SetActive(shown);
        return screen;
    }

    TestWorld world;
};

}  // namespace ps::test
