#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Why `url` may not be handed to the system's opener, or nullopt when it may. The game opens web
// pages (http, https), e-mail (mailto) and store pages (market) only: any other scheme, a control
// character (a newline could start a second line for whatever reads the address), a bidirectional
// control (it makes the address look like another one where it is shown), a leading dash
// (an opener would read it as an option) or an address without anything after its scheme is
// refused.
std::optional<std::string> UrlRefusal(std::string_view url);

}  // namespace engine
