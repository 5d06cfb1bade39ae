// The character references of Markdown text, which md4c hands over as
// written ("&amp;", "&#8212;", "&#x2014;"): their characters in UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace selfdoc::markdown {

// The UTF-8 text `entity` stands for, or nothing for a name HTML does not
// know (the reference then stays as written, as CommonMark says).
std::optional<std::string> decodeEntity(std::string_view entity);

}  // namespace selfdoc::markdown
