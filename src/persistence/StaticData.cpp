#include "persistence/StaticData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "camera/CameraShake.h"
#include "persistence/GameKeys.h"
#include "platform/audio/SoundSystem.h"
#include "platform/core/Log.h"
#include "platform/core/StaticState.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/scene/Engine.h"

namespace ps {

namespace {

const bool registered = StaticState::Register([] { StaticData::ResetForTests(); });

// The preferences of the running engine; without an engine there is nothing to read or write.
PrefsStore* Prefs() {
    Engine* engine = Engine::Current();
    if (!engine) log::Error("StaticData used without a running engine");
    return engine ? &engine->prefs() : nullptr;
}

int ReadInt(const char* key, int fallback) {
    PrefsStore* prefs = Prefs();
    return prefs ? prefs->GetInt(key, fallback) : fallback;
}

// A failed write has been logged by the store; the game goes on with the value in memory.
void WriteInt(const char* key, int value) {
    if (PrefsStore* prefs = Prefs()) (void)prefs->SetInt(key, value);
}

// A level counter: what the game plays with, and whether the store holds it.
struct Counter {
    const char* key;
    std::int32_t fallback;  // when absent
    std::int32_t lowest, highest;
    std::int32_t aboveRange;  // what a stored value above `highest` plays as
    std::int32_t value = fallback;
    bool unsaved = false;
    std::optional<std::int32_t> warnedAbout;  // the bad stored value last warned about
};

Counter currentLevel{GameKeys::CURRENT_LEVEL, 0, 0, StaticData::kMaxLevelIndex, 0};
Counter fakeLevel{GameKeys::FAKE_CURRENT_LEVEL, 1, 1, StaticData::kMaxShownLevel,
                  StaticData::kMaxShownLevel};
std::optional<std::uint32_t> warnedAboutCoins;  // bits of the bad stored purse last warned about

static_assert(std::string_view(GameKeys::REDUCED_MOTION) == kReducedMotionKey);

// A stored setting read through a rule that makes any value usable, warning once per bad value.
struct Setting {
    const char* key;
    std::int32_t fallback;
    std::optional<std::int32_t> warnedAbout;
};
Setting colourBlind{GameKeys::COLOUR_BLIND_PALETTE, 0};
Setting uiScale{GameKeys::UI_SCALE, StaticData::kUiScaleMin};
Setting reducedMotion{GameKeys::REDUCED_MOTION, 0};

std::int32_t ReadSetting(Setting& s, std::int32_t lowest, std::int32_t highest, bool clamp) {
    const std::int32_t stored = ReadInt(s.key, s.fallback);
    if (stored >= lowest && stored <= highest) return stored;
    const std::int32_t value = clamp ? std::clamp(stored, lowest, highest) : s.fallback;
    if (s.warnedAbout != stored) {
        s.warnedAbout = stored;
        log::Warn("StaticData: stored {} {} is outside {}..{}; using {}", s.key, stored, lowest,
                  highest, value);
    }
    return value;
}

bool ReadFlag(Setting& s) {
    return ReadSetting(s, 0, 1, /*clamp=*/false) == 1;
}

std::int32_t Read(Counter& c) {
    if (c.unsaved) return c.value;
    const std::int32_t stored = ReadInt(c.key, c.fallback);
    c.value = stored < c.lowest ? c.lowest : stored > c.highest ? c.aboveRange : stored;
    if (c.value != stored && c.warnedAbout != stored) {
        c.warnedAbout = stored;
        log::Warn("StaticData: stored {} {} is outside {}..{}; playing {}", c.key, stored, c.lowest,
                  c.highest, c.value);
    }
    return c.value;
}

// Whether the store answers `value` for the key: it committed it, or (a store that cannot reach
// its file) keeps it for the run and writes it once it can.
bool Holds(PrefsStore& prefs, const char* key, std::int32_t value) {
    return prefs.GetInt(key, value == 0 ? 1 : 0) == value;
}
bool Holds(PrefsStore& prefs, const char* key, float value) {
    return prefs.HasKey(key) && prefs.GetFloat(key, 0.0f) == value;
}

void Store(Counter& c) {
    PrefsStore* prefs = Prefs();
    if (prefs) (void)prefs->SetInt(c.key, c.value);
    c.unsaved = !prefs || !Holds(*prefs, c.key, c.value);
}

template <typename T>
void AddUnique(std::vector<T*>& list, T* item) {
    // Null and repeated registrations are dropped, so a listener hears each change once.
    if (item && std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

}  // namespace

void StaticData::Init() {
    (void)registered;
    if (_inited) return;
    _soundsEnabled = ReadInt(GameKeys::SOUND_SETTINGS, 1) == 1;
    _vibrationEnabled = ReadInt(GameKeys::VIBRATION, 1) == 1;
    _adsDisabled = ReadInt(GameKeys::ADS_DISABLED, 0) == 1;
    if (Engine* engine = Engine::Current())
        SoundOf(*engine).SetGlobalSoundsVolume(_soundsEnabled ? 1.0f : 0.0f);
    _inited = true;
}

float StaticData::Money() {
    if (_moneyUnsaved) return _money;
    PrefsStore* prefs = Prefs();
    const float stored = prefs ? prefs->GetFloat(GameKeys::COINS, 0.0f) : 0.0f;
    if (std::isfinite(stored) && stored >= 0.0f) return stored;
    // By its bits, so that a stored NaN is warned about once too (std::bit_cast is missing from
    // the browser build's C++ library).
    std::uint32_t bits = 0;
    std::memcpy(&bits, &stored, sizeof bits);
    if (warnedAboutCoins != bits) {
        warnedAboutCoins = bits;
        log::Warn("StaticData: stored {} {} is not a coin count; the purse is empty",
                  GameKeys::COINS, stored);
    }
    return 0.0f;
}

std::int32_t StaticData::CurrentLevel() {
    return Read(currentLevel);
}

std::int32_t StaticData::FakeLevel() {
    return Read(fakeLevel);
}

void StaticData::SetLevels(std::int32_t level, std::int32_t fake) {
    currentLevel.value = std::clamp(level, currentLevel.lowest, currentLevel.highest);
    fakeLevel.value = std::clamp(fake, fakeLevel.lowest, fakeLevel.highest);
    currentLevel.unsaved = fakeLevel.unsaved = true;
    StoreUnsaved();
}

bool StaticData::FirstLoad() {
    return ReadInt(GameKeys::FIRST_LOAD, 1) == 1;
}

void StaticData::SetFirstLoad(bool value) {
    WriteInt(GameKeys::FIRST_LOAD, value ? 1 : 0);
    StoreUnsaved();
}

void StaticData::SetMoney(float value) {
    _money = value;
    _moneyUnsaved = true;
    StoreUnsaved();
    NotifyMoney();
}

void StaticData::AddMoney(float addValue) {
    SetMoney(Money() + addValue);
}

// Anything the store does not answer with afterwards was refused, and stays in memory.
void StaticData::StoreUnsaved() {
    if (_moneyUnsaved) {
        PrefsStore* prefs = Prefs();
        if (prefs) (void)prefs->SetFloat(GameKeys::COINS, _money);
        _moneyUnsaved = !prefs || !Holds(*prefs, GameKeys::COINS, _money);
    }
    for (Counter* c : {&currentLevel, &fakeLevel})
        if (c->unsaved) Store(*c);
}

void StaticData::NotifyMoney() {
    // A listener may remove itself while being told.
    const auto listeners = _changeMoneyListeners;
    for (IChangeMoneyListener* listener : listeners) listener->OnMoneyChange(_money);
}

void StaticData::AddChangeMoneyListener(IChangeMoneyListener* listener) {
    AddUnique(_changeMoneyListeners, listener);
}

void StaticData::RemoveChangeMoneyListener(IChangeMoneyListener* listener) {
    std::erase(_changeMoneyListeners, listener);
}

void StaticData::AddIDisableAdsListener(IDisableAdsListener* listener) {
    AddUnique(_disableAdsListeners, listener);
}

void StaticData::RemoveIDisableAdsListener(IDisableAdsListener* listener) {
    std::erase(_disableAdsListeners, listener);
}

void StaticData::DisableAds() {
    WriteInt(GameKeys::ADS_DISABLED, 1);
    StoreUnsaved();
    _adsDisabled = true;
    const auto listeners = _disableAdsListeners;
    for (IDisableAdsListener* listener : listeners) listener->OnAdsDisabled();
}

bool StaticData::ColourBlindPalette() {
    return ReadFlag(colourBlind);
}

void StaticData::SetColourBlindPalette(bool on) {
    WriteInt(GameKeys::COLOUR_BLIND_PALETTE, on ? 1 : 0);
    StoreUnsaved();
}

std::int32_t StaticData::UiScalePercent() {
    return ReadSetting(uiScale, kUiScaleMin, kUiScaleMax, /*clamp=*/true);
}

void StaticData::SetUiScalePercent(std::int32_t percent) {
    WriteInt(GameKeys::UI_SCALE, std::clamp(percent, kUiScaleMin, kUiScaleMax));
    StoreUnsaved();
}

bool StaticData::ReducedMotion() {
    return ReadFlag(reducedMotion);
}

void StaticData::SetReducedMotion(bool on) {
    WriteInt(GameKeys::REDUCED_MOTION, on ? 1 : 0);
    StoreUnsaved();
}

void StaticData::SetPause(bool b) {
    if (Engine* engine = Engine::Current()) engine->time().SetTimeScale(b ? 0.0f : 1.0f);
}

void StaticData::SetSound() {
    _soundsEnabled = !_soundsEnabled;
    WriteInt(GameKeys::SOUND_SETTINGS, _soundsEnabled ? 1 : 0);
    StoreUnsaved();
    if (Engine* engine = Engine::Current()) {
        const float volume = _soundsEnabled ? 1.0f : 0.0f;
        SoundOf(*engine).SetGlobalSoundsVolume(volume);
        SoundOf(*engine).SetGlobalUISoundsVolume(volume);
        SoundOf(*engine).SetGlobalMusicVolume(volume);
    }
}

void StaticData::SetVibrations() {
    _vibrationEnabled = !_vibrationEnabled;
    WriteInt(GameKeys::VIBRATION, _vibrationEnabled ? 1 : 0);
    StoreUnsaved();
}

void StaticData::ResetForTests() {
    _soundsEnabled = true;
    _vibrationEnabled = true;
    _adsDisabled = false;
    _money = 0.0f;
    _moneyUnsaved = false;
    warnedAboutCoins.reset();
    for (Setting* setting : {&colourBlind, &uiScale, &reducedMotion}) setting->warnedAbout.reset();
    for (Counter* c : {&currentLevel, &fakeLevel}) {
        c->value = c->fallback;
        c->unsaved = false;
        c->warnedAbout.reset();
    }
    _changeMoneyListeners.clear();
    _disableAdsListeners.clear();
    _inited = false;
}

}  // namespace ps
