/*
 * Escapes markup characters in one pass over the input.
 */
#include "localization/MarkupEscape.h"

namespace ps::QvTools {

std::string EscapeMarkup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                // Output is not scanned again, but input already escaped is: "&lt;" becomes
                // "&amp;lt;".
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out.push_back(c);
                break;
        }
    }
    return out;
}

}  // namespace ps::QvTools
