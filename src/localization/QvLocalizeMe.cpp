/*
 * Builds a label's text and writes it to the label beside the component. Init either looks up the
 * key or passes the template through each substitute in turn, then SetLocalizedText finds the
 * label once and assigns the text.
 */
#include "localization/QvLocalizeMe.h"

#include <initializer_list>
#include <string_view>
#include <typeinfo>

#include "localization/QvLocalizationManager.h"
#include "platform/core/StaticState.h"
#include "platform/ui/Label.h"
#include "platform/ui/RichLabel.h"

namespace ps::QvTools {

namespace {

const bool registered =
    StaticState::Register([] { QvLocalizeMe::Substitute::SpecialResults.clear(); });

// True for an empty string too, since no character is found.
bool IsBlank(const std::string& text) {
    return text.find_first_not_of(" \t\n\v\f\r") == std::string::npos;
}

const std::string& TextOf(QvTextSource* source, const std::string& key) {
    QvTextSource* from = source ? source : QvLocalizationManager::Instance();
    return from->GetLocalText(key);  // no extra key parts
}

// The object's plain Label, not a RichLabel (which is a Label too).
Label* PlainLabelOn(const SceneObject& object) {
    // The exact typeid comparison is needed because GetComponents also returns derived labels.
    for (Label* label : object.GetComponents<Label>())
        if (typeid(*label) == typeid(Label)) return label;
    return nullptr;
}

}  // namespace

void QvLocalizeMe::Substitute::RegisterSpecial(const std::string& match,
                                               SpecialFunction funcReplace) {
    if (funcReplace)
        SpecialResults[match] = std::move(funcReplace);
    else
        SpecialResults.erase(match);
}

std::string QvLocalizeMe::Substitute::Apply(QvTextSource* textSource,
                                            const std::string& input) const {
    // This guard also keeps the loop below finite: an empty placeholder would match at every
    // position without moving forward.
    if (IsBlank(code)) return input;
    std::string value;
    if (auto special = SpecialResults.find(result); special != SpecialResults.end())
        value = special->second();
    else
        value = TextOf(textSource, result);

    std::string out;
    out.reserve(input.size());
    std::size_t from = 0;
    // With code "{0}" and value "7", "Lv {0}/{0}" becomes "Lv 7/7". The search resumes after the
    // placeholder in the input, so a value containing the placeholder is not expanded again.
    for (std::size_t at = input.find(code); at != std::string::npos; at = input.find(code, from)) {
        out.append(input, from, at - from);
        out += value;
        from = at + code.size();
    }
    out.append(input, from, std::string::npos);
    return out;
}

void QvLocalizeMe::Init() {
    std::string text;
    if (!substitutes.empty()) {
        // Here the code is the template text itself and is not looked up as a key.
        text = code;
        // Each substitute works on the previous one's output, so a placeholder brought in by an
        // earlier value can be filled by a later entry.
        for (const Substitute& substitute : substitutes)
            text = substitute.Apply(textSource.get(), text);
    } else {
        text = TextOf(textSource.get(), code);
    }
    SetLocalizedText(text);
}

void QvLocalizeMe::SetLocalizedText(const std::string& text) {
    // The lookup runs once even when it finds nothing, so a label added afterwards is not noticed
    // unless the flag is cleared.
    if (!testedForTextComponent) {
        localizedText = PlainLabelOn(object());
        localizedTextPro = object().GetComponent<RichLabel>();
        hasTextComponent = localizedText || localizedTextPro;
        isTextPro = localizedTextPro != nullptr;
        testedForTextComponent = true;
    }
    if (!hasTextComponent) return;
    if (isTextPro)
        localizedTextPro->text = text;
    else
        localizedText->text = text;
}

}  // namespace ps::QvTools
