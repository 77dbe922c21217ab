#pragma once

#include <string>

// The pictures a player picks from for their game-services profile: avatar 0 to AvatarCount - 1,
// drawn as "ui://Dadad/avatar_<index>". The server keeps only the index.
inline constexpr int AvatarCount = 12;

// The icon of avatar `index`; an index outside the set shows avatar 0.
inline std::string AvatarIcon(int index) {
  if (index < 0 || index >= AvatarCount) index = 0;
  return "ui://Dadad/avatar_" + std::to_string(index);
}
