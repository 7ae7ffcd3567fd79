#include "platform/ui/RichLabel.h"

namespace ps {

std::vector<StyledSpan> RichLabel::Spans() const {
    return ParseRichText(text, BaseStyle());
}

}  // namespace ps
