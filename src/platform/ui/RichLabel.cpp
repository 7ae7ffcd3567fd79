/*
 * Feeds Label's span cache with spans split by rich-text tags.
 */
#include "platform/ui/RichLabel.h"

namespace ps {

void RichLabel::BuildSpans(std::vector<StyledSpan>& out) const {
    ParseRichText(text, BaseStyle(), out);
}

}  // namespace ps
