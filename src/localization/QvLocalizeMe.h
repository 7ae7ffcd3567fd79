// QvLocalizeMe: placed next to a Label or RichLabel, replaces its text at onBegin (and on every
// Init()) by the localized text of `code`, or, when substitutes are configured, by `code` used as
// a template whose placeholders the substitutes fill in order. The labels of the object are looked
// up once, on the first text; a RichLabel wins over a plain Label. Special results are named
// functions registered process-wide (cleared between tests). Main thread only.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "localization/QvTextSource.h"
#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"
#include "platform/ui/Label.h"
#include "platform/ui/RichLabel.h"

namespace ps::QvTools {

class QvLocalizeMe : public Component {
public:
    // One placeholder of a template and what replaces it.
    struct Substitute {
        std::string code;    // the placeholder, matched literally; blank = no substitution
        std::string result;  // a text key, or the name of a registered special result

        using SpecialFunction = std::function<std::string()>;
        // Named special results; they win over text keys of the same name.
        static inline std::map<std::string, SpecialFunction> SpecialResults;

        // Registers `match`, replaces its function, or (with an empty function) unregisters it.
        static void RegisterSpecial(const std::string& match, SpecialFunction funcReplace);
        // `input` with every occurrence of `code` (left to right, no overlaps) replaced by the
        // special result or the text of `result` from `textSource` (the shared manager if null).
        std::string Apply(QvTextSource* textSource, const std::string& input) const;

        static void Reflect(FieldTable<Substitute>& t) {
            t.Field("code", &Substitute::code);
            t.Field("result", &Substitute::result);
        }
    };

    Ref<QvTextSource> textSource;  // none: the shared QvLocalizationManager
    std::string code;              // the text key, or the template when substituting
    std::vector<Substitute> substitutes;

    // Looked-up state: set on the first text.
    bool testedForTextComponent = false;
    bool hasTextComponent = false;
    bool isTextPro = false;
    Ref<Label> localizedText;
    Ref<RichLabel> localizedTextPro;

    // Localizes the label now.
    void Init();
    void onBegin() override { Init(); }

    static void Reflect(TypeBuilder<QvLocalizeMe>& t) {
        t.Field("textSource", &QvLocalizeMe::textSource);
        t.Field("code", &QvLocalizeMe::code);
        t.Field("substitutes", &QvLocalizeMe::substitutes);
        t.Operation("Init", &QvLocalizeMe::Init);
    }

private:
    void SetLocalizedText(const std::string& text);
};

}  // namespace ps::QvTools
