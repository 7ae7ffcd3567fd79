// Markup form of a text read from the text resource: the parser hands back attribute values with
// their entity references resolved, and the game keeps them escaped again, so &, < and > read as
// &amp;, &lt; and &gt; (the rich-text labels take markup). Every other character stays itself.
// A pure function; safe from any thread.
#pragma once

#include <string>
#include <string_view>

namespace ps::QvTools {

std::string EscapeMarkup(std::string_view text);

}  // namespace ps::QvTools
