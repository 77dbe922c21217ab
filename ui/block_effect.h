#pragma once

#include "toolkit/ui_component.h"

// Puts the sparkle effect "Effect/Block" into a decorated component's two placeholder graphs
// "imgEffect1" and "imgEffect2", a fresh instance in each; nothing when "imgEffect1" is missing.
namespace BlockEffectUtil {
void Attach(toolkit::UiComponent* component);
}
