#pragma once

// Editing a short line of text the player types (a display name): what may be typed, where a
// character ends for the backspace, and how long the line may grow. Lengths are in code points,
// the unit the game's server counts a name's length in.

#include <cstddef>
#include <string>
#include <string_view>

namespace toolkit::text {

// A control character (Unicode Cc) or a bidirectional control (the marks, embeddings, overrides
// and isolates): neither may stand in a name, where a bidi control could turn the names shown
// around it.
bool IsControlOrBidiControl(char32_t c);
// `s` without its control and bidi-control characters; malformed UTF-8 is dropped too.
std::string StripControls(std::string_view s);
// The number of code points of `s`.
std::size_t CodePointCount(std::string_view s);
// Appends `typed` (stripped of control characters) to `text` while `text` stays within `limit`
// code points, whole user-perceived characters at a time (a letter with its marks, an emoji
// sequence): what does not fit is left out. Answers whether all of it fitted.
bool AppendLimited(std::string& text, std::string_view typed, std::size_t limit);
// Removes the last user-perceived character of `text`; false when it is empty.
bool RemoveLastCharacter(std::string& text);
// A name as it is sent: stripped of control characters, blanks trimmed at both ends, and cut to
// `limit` code points at the end of a user-perceived character.
std::string CleanName(std::string_view s, std::size_t limit);

}  // namespace toolkit::text
