#pragma once

#include <functional>
#include <string_view>

// How many characters of a text (in a language) no font of the game's text engine can draw; the
// page's probe asks it of every text on the screen ("glyphs").
void SetProbeGlyphCounter(std::function<int(std::string_view text, std::string_view language)> counter);
