// Localized: a configured (key, label) entry that sets its label's text to the shared manager's
// text for `key`. LocalizedText serves a plain Label, LocalizedTextMP a RichLabel; both are plain
// records listed in a GUILocalizationTool. Main thread only.
#pragma once

#include <string>

#include "platform/registry/TypeRegistry.h"
#include "platform/ui/Label.h"
#include "platform/ui/RichLabel.h"

namespace ps::QvTools {

struct Localized {
    virtual ~Localized() = default;
    std::string key;
    virtual void Localize() = 0;

protected:
    Localized() = default;
    Localized(const Localized&) = default;
    Localized& operator=(const Localized&) = default;
};

struct LocalizedText : Localized {
    Ref<Label> text;
    void Localize() override;

    static void Reflect(FieldTable<LocalizedText>& t) {
        t.Field("key", &Localized::key);
        t.Field("text", &LocalizedText::text);
    }
};

struct LocalizedTextMP : Localized {
    Ref<RichLabel> text;
    void Localize() override;

    static void Reflect(FieldTable<LocalizedTextMP>& t) {
        t.Field("key", &Localized::key);
        t.Field("text", &LocalizedTextMP::text);
    }
};

}  // namespace ps::QvTools
