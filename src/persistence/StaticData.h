// StaticData: what the game keeps between rounds and between runs (coins, level counters, the
// sound / vibration / ads-disabled settings, the first-load flag, the settings panel's three
// accessibility settings), read from and written to the
// preferences store under GameKeys. Static members only, so it outlives every scene load; Init
// runs once per application run. Listeners of money and ads changes are notified in registration
// order. Main thread only.
//
// Money and the two level counters survive a store that fails to write (a full disk, a lock held
// too long): the value is kept in memory for the rest of the run (scene loads included), is what
// the game reads and shows, and every later write of StaticData tries to store it again until
// one gets through. Stored values out of range (a file edited by hand) read as the nearest
// usable value, with one warning per bad value.
#pragma once

#include <cstdint>
#include <vector>

#include "contracts/IChangeMoneyListener.h"
#include "contracts/IDisableAdsListener.h"

namespace ps {

class StaticData {
public:
    StaticData() = delete;

    // Loads the settings once; later calls return at once.
    static void Init();

    static bool SoundsEnabled() { return _soundsEnabled; }
    static bool VibrationEnabled() { return _vibrationEnabled; }
    static bool AdsDisabled() { return _adsDisabled; }
    // The highest level number shown; a win there shows it again (no build has that many wins).
    static constexpr std::int32_t kMaxShownLevel = 1'000'000;
    // A stored level index above this is nonsense, not a level past the list.
    static constexpr std::int32_t kMaxLevelIndex = kMaxShownLevel - 1;

    // The stored coins, read anew at every call (a negative count reads as 0); while the store
    // has refused the latest money change, the purse kept in memory instead.
    static float Money();
    // The index of the level to play (stored "current_level", 0 when absent or outside
    // 0..kMaxLevelIndex), or the one kept in memory while the store refuses it.
    static std::int32_t CurrentLevel();
    // The level number shown to the player (stored "fake_current_level", 1 when absent; kept
    // within 1..kMaxShownLevel), or the one kept in memory while the store refuses it.
    static std::int32_t FakeLevel();
    static float CurrentFakeLevel() { return static_cast<float>(FakeLevel()); }
    // Sets both counters at once (they change together), keeping them if the store refuses.
    static void SetLevels(std::int32_t currentLevel, std::int32_t fakeLevel);
    static bool FirstLoad();
    static void SetFirstLoad(bool value);

    static void SetMoney(float value);
    static void AddMoney(float addValue);
    static void AddChangeMoneyListener(IChangeMoneyListener* listener);
    static void RemoveChangeMoneyListener(IChangeMoneyListener* listener);
    static void AddIDisableAdsListener(IDisableAdsListener* listener);
    static void RemoveIDisableAdsListener(IDisableAdsListener* listener);
    static void DisableAds();
    // Game time scale 0 while paused, 1 otherwise.
    // The settings panel's values, read from the store on every call (a change applies at once,
    // and survives a restart). A stored value that is no 0/1 flag reads as off; a scale outside
    // its limits reads clamped to them. Either warns once per bad value.
    static constexpr std::int32_t kUiScaleMin = 100, kUiScaleMax = 150, kUiScaleStep = 10;  // [%]
    static bool ColourBlindPalette();
    static void SetColourBlindPalette(bool on);
    static std::int32_t UiScalePercent();
    static void SetUiScalePercent(std::int32_t percent);  // clamped to the limits
    static bool ReducedMotion();
    static void SetReducedMotion(bool on);

    static void SetPause(bool b);
    static void SetSound();
    static void SetVibrations();

    // The last value handed to money listeners (not the stored coins).
    static float LastMoneyValue() { return _money; }
    static bool IsInited() { return _inited; }
    static void ResetForTests();

private:
    static inline bool _soundsEnabled = true;
    static inline bool _vibrationEnabled = true;
    static inline bool _adsDisabled = false;
    static inline float _money = 0.0f;
    static inline bool _moneyUnsaved = false;  // the store does not hold _money yet
    static inline std::vector<IChangeMoneyListener*> _changeMoneyListeners;
    static inline std::vector<IDisableAdsListener*> _disableAdsListeners;
    static inline bool _inited = false;

    static void NotifyMoney();
    // Stores every value the store does not hold yet (money, counters).
    static void StoreUnsaved();
};

}  // namespace ps
