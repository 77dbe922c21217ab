#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/server_store.h"

// The checks every value the game sends passes before it is stored: sizes, characters and
// formats. Each parser answers the row, or nullopt with `why` set to what is wrong.
std::optional<LaunchRow> ParseLaunch(std::string_view log, std::string& why);
std::optional<ErrorRow> ParseError(std::string_view log, std::string_view apkName, std::string& why);
std::optional<InstallRow> ParseInstall(std::string_view log, std::string& why);
std::optional<std::vector<EventRow>> ParseEvents(std::string_view device, std::string_view events, std::string& why);

// `min` to `max` bytes, each a letter, a digit or one of `extra`.
bool IsOf(std::string_view text, size_t min, size_t max, std::string_view extra);
// A device id: 1 to 64 letters, digits, "-" and "_".
bool IsDeviceId(std::string_view text);
// A package name: 1 to 100 letters, digits, "." and "_".
bool IsPackageName(std::string_view text);
// Whole UTF-8 with no NUL and no control character but tab and line breaks.
bool IsCleanText(std::string_view text);
