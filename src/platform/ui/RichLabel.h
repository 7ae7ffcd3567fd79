// RichLabel: a Label whose text carries rich-text tags (<b>, <color=..>, <size=..>; see
// RichText.h). Tags that are unknown or unbalanced show as written. Main thread only.
#pragma once

#include "platform/ui/Label.h"

namespace ps {

class RichLabel : public Label {
public:
    static void Reflect(TypeBuilder<RichLabel>& t) { ReflectFields(t); }

protected:
    void BuildSpans(std::vector<StyledSpan>& out) const override;
};

}  // namespace ps
