// StaticData: what the game keeps between rounds and between runs (coins, level counters, the
// sound / vibration / ads-disabled settings, the first-load flag), read from and written to the
// preferences store under GameKeys. Static members only, so it outlives every scene load; Init
// runs once per application run. Listeners of money and ads changes are notified in registration
// order. Main thread only.
//
// Money survives a store that fails to write (another process holding the lock, a full disk):
// the purse is kept in memory, listeners are told that value, and every later write of
// StaticData tries to store it again until one gets through.
#pragma once

#include <vector>

#include "persistence/IChangeMoneyListener.h"
#include "persistence/IDisableAdsListener.h"

namespace ps {

class StaticData {
public:
    StaticData() = delete;

    // Loads the settings once; later calls return at once.
    static void Init();

    static bool SoundsEnabled() { return _soundsEnabled; }
    static bool VibrationEnabled() { return _vibrationEnabled; }
    static bool AdsDisabled() { return _adsDisabled; }
    // The stored coins, read anew at every call; while the store has refused the latest money
    // change, the purse kept in memory instead.
    static float Money();
    // The level number shown to the player (stored "fake_current_level", 1 when absent).
    static float CurrentFakeLevel();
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
    static void StoreMoney();
    static void RetryUnsavedMoney();
};

}  // namespace ps
