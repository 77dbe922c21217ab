#pragma once

#include <optional>
#include <string>
#include <string_view>

// Tables and level texts may ship encoded: a text holding the data-marker word anywhere is the
// Base64 of the real text with the marker sprinkled in. Returns the real text (the input itself
// when it holds no marker), or nullopt when the remainder is not valid Base64.
std::optional<std::string> DecodeMarkedText(std::string_view text, std::string_view marker);

// Standard Base64 (white space ignored, padding optional); nullopt when malformed.
std::optional<std::string> DecodeBase64(std::string_view text);
std::string EncodeBase64(std::string_view bytes);
