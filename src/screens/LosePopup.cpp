/*
 * Builds the sentence that explains a lost round and wires the replay button. ShowCause hands the
 * death cause and the winner to CauseText, which picks a text key, fetches the localized sentence
 * and puts the fighter's name where the placeholder stands. The name is looked up on the gameplay
 * screen first, so popup and scoreboard agree on wording and colour.
 */
#include "screens/LosePopup.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "ads/AdsController.h"
#include "contracts/IRoundController.h"
#include "localization/GameText.h"
#include "localization/MarkupEscape.h"
#include "localization/QvLocalizationManager.h"
#include "screens/GameplayScreen.h"
#include "ui/GuiManager.h"

namespace ps {

namespace {
using QvTools::GameText;

// Clamps before scaling so the result stays within 0 to 255 and fits two hex digits of the colour
// tag: 0.5 gives 127.5, rounded to 128, written as 80.
int Channel(float value) {
    return static_cast<int>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

// The name the scoreboard shows for the fighter, in its colour there; else its object's name.
std::string FighterName(const Character& fighter) {
    const GuiManager* gui = GuiManager::Instance();
    const auto* hud = gui ? dynamic_cast<const GameplayScreen*>(gui->GetScreen<GameplayScreen>()) : nullptr;
    if (const Label* name = hud ? hud->NameLabelOf(&fighter) : nullptr; name && !name->text.empty())
        return fmt::format("<color=#{:02x}{:02x}{:02x}>{}</color>", Channel(name->color.r),
                           Channel(name->color.g), Channel(name->color.b), name->text);
    return QvTools::EscapeMarkup(fighter.object().name());
}
}  // namespace

void LosePopup::Reflect(TypeBuilder<LosePopup>& t) {
    ReflectAs(t);
    t.Field("_restart", &LosePopup::_restart);
    t.Field("_cause", &LosePopup::_cause);
}

std::string LosePopup::CauseText(const DeathCause& cause, const Character* winner) {
    using Kind = DeathCause::Kind;
    // Fallback key: a hammer or tornado death whose striker is gone keeps it, and the sentence
    // then goes out without a name.
    const char* key = GameText::LOSE_STRUCK;
    const Character* fighter = nullptr;
    switch (cause.kind) {
        case Kind::Hammer:
        case Kind::Tornado:
            // A striker freed since is no longer named.
            fighter = cause.by.get();
            if (fighter) key = cause.kind == Kind::Hammer ? GameText::LOSE_HAMMER : GameText::LOSE_TORNADO;
            break;
        case Kind::Barrel: key = GameText::LOSE_BARREL; break;
        case Kind::Fall: key = GameText::LOSE_FALL; break;
        case Kind::Struck: break;
        case Kind::None:  // alive: outscored
            // Nobody died and no winner was given: the empty text blanks the label.
            if (!winner) return "";
            key = GameText::LOSE_POINTS;
            fighter = winner;
            break;
    }
    std::string text = QvTools::QvLocalizationManager::Instance()->GetLocalText(key);
    if (!fighter) return text;
    const std::string name = FighterName(*fighter);
    const std::string placeholder = GameText::FIGHTER;
    // The search resumes behind the inserted name, so a name that itself contains the placeholder
    // cannot be expanded without end. With the placeholder at 4 and a name of 9 characters, it
    // goes on from 13.
    for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + name.size()))
        text.replace(at, placeholder.size(), name);
    return text;
}

void LosePopup::ShowCause(const DeathCause& cause, const Character* winner) {
    if (RichLabel* label = _cause.get()) label->text = CauseText(cause, winner);
}

// The button asks for an interstitial (subject to the ad policy) and replays at once.
void LosePopup::onBegin() {
    if (Button* restart = _restart.get())
        restart->OnClick.Subscribe([] {
            if (AdsController* ads = AdsController::Instance()) ads->Show(0.0f);
            if (IRoundController* round = IRoundController::Instance()) round->Restart(false);
        });
}

}  // namespace ps
