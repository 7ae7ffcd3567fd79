/*
 * Serves the saved values in two ways: the sound, vibration and ads flags are cached in statics
 * that Init fills, while the first-load flag and the fake level are read from the preferences at
 * each call. Until Init has run, the cached flags hold their defaults or whatever a setter gave
 * them. Money uses both: a change goes to memory, StoreMoney writes it and reads it back, and a
 * mismatch makes Money answer from memory. The setters of the other values retry such a write
 * after their own.
 */
#include "persistence/StaticData.h"

#include <algorithm>

#include "persistence/GameKeys.h"
#include "platform/audio/SoundManager.h"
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

template <typename T>
void AddUnique(std::vector<T*>& list, T* item) {
    // Null and repeated registrations are dropped, so a listener hears each change once.
    if (item && std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

}  // namespace

void StaticData::Init() {
    (void)registered;
    if (_inited) return;
    // Only a stored 1 counts as on; a missing key, or no running engine, gives the fallback passed
    // here.
    _soundsEnabled = ReadInt(GameKeys::SOUND_SETTINGS, 1) == 1;
    _vibrationEnabled = ReadInt(GameKeys::VIBRATION, 1) == 1;
    _adsDisabled = ReadInt(GameKeys::ADS_DISABLED, 0) == 1;
    if (Engine* engine = Engine::Current())
        engine->sound().SetGlobalSoundsVolume(_soundsEnabled ? 1.0f : 0.0f);
    _inited = true;
}

float StaticData::Money() {
    // With 10 stored and a refused AddMoney(5), this returns 15, so a further AddMoney(5) reaches
    // 20 instead of starting from 10 again.
    if (_moneyUnsaved) return _money;
    PrefsStore* prefs = Prefs();
    return prefs ? prefs->GetFloat(GameKeys::COINS, 0.0f) : 0.0f;
}

float StaticData::CurrentFakeLevel() {
    return static_cast<float>(ReadInt(GameKeys::FAKE_CURRENT_LEVEL, 1));
}

bool StaticData::FirstLoad() {
    return ReadInt(GameKeys::FIRST_LOAD, 1) == 1;
}

void StaticData::SetFirstLoad(bool value) {
    WriteInt(GameKeys::FIRST_LOAD, value ? 1 : 0);
    RetryUnsavedMoney();
}

void StaticData::SetMoney(float value) {
    // Set first, because StoreMoney and NotifyMoney both work from this member.
    _money = value;
    StoreMoney();
    NotifyMoney();
}

void StaticData::AddMoney(float addValue) {
    const float m = Money() + addValue;
    _money = m;
    StoreMoney();
    NotifyMoney();
}

// The store answers with the value it holds: what it committed, or what a store that cannot
// reach its file keeps for the run. Anything else means the write was refused.
void StaticData::StoreMoney() {
    PrefsStore* prefs = Prefs();
    if (prefs) (void)prefs->SetFloat(GameKeys::COINS, _money);
    // HasKey matters when the value is 0: with no stored coins, GetFloat would return its fallback
    // 0, equal to _money, and a refused write would pass as saved.
    _moneyUnsaved = !prefs || !prefs->HasKey(GameKeys::COINS) ||
                    prefs->GetFloat(GameKeys::COINS, 0.0f) != _money;
}

void StaticData::RetryUnsavedMoney() {
    // Does nothing once the store holds the money, so the other setters can call it each time.
    if (_moneyUnsaved) StoreMoney();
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
    RetryUnsavedMoney();
    // Set before the listeners are told, so one that asks AdsDisabled already gets true.
    _adsDisabled = true;
    // The loop runs over a copy, so a listener that removes itself does not disturb the iteration.
    const auto listeners = _disableAdsListeners;
    for (IDisableAdsListener* listener : listeners) listener->OnAdsDisabled();
}

void StaticData::SetPause(bool b) {
    if (Engine* engine = Engine::Current()) engine->time().SetTimeScale(b ? 0.0f : 1.0f);
}

void StaticData::SetSound() {
    // Flips the current state instead of taking a value, so a second call restores the first: from
    // on, 0 is stored and then 1.
    _soundsEnabled = !_soundsEnabled;
    WriteInt(GameKeys::SOUND_SETTINGS, _soundsEnabled ? 1 : 0);
    RetryUnsavedMoney();
    if (Engine* engine = Engine::Current()) {
        const float volume = _soundsEnabled ? 1.0f : 0.0f;
        engine->sound().SetGlobalSoundsVolume(volume);
        engine->sound().SetGlobalUISoundsVolume(volume);
        engine->sound().SetGlobalMusicVolume(volume);
    }
}

void StaticData::SetVibrations() {
    _vibrationEnabled = !_vibrationEnabled;
    WriteInt(GameKeys::VIBRATION, _vibrationEnabled ? 1 : 0);
    RetryUnsavedMoney();
}

void StaticData::ResetForTests() {
    // These defaults equal the fallbacks that Init passes, and clearing _inited below lets the
    // next Init read the preferences again.
    _soundsEnabled = true;
    _vibrationEnabled = true;
    _adsDisabled = false;
    _money = 0.0f;
    _moneyUnsaved = false;
    _changeMoneyListeners.clear();
    _disableAdsListeners.clear();
    _inited = false;
}

}  // namespace ps
