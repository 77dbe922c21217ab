#include "ui/block_effect.h"

#include "engine/engine.h"
#include "toolkit/particle_content.h"

namespace BlockEffectUtil {

void Attach(toolkit::UiComponent* component) {
  if (!component || !component->GetChild("imgEffect1")) return;
  engine::Engine& e = engine::Engine::Inst();
  std::string error;
  auto templ = engine::ParticleTemplate::Load(e.assets(), "Effect/Block", error);
  if (!templ) {
    e.log().Error(error);
    return;
  }
  uint32_t seed = 1;
  for (const char* name : {"imgEffect1", "imgEffect2"})
    if (auto* graph = component->GetChildAs<toolkit::UiGraph>(name))
      graph->SetContent(std::make_shared<toolkit::ParticleContent>(*templ, seed++));
}

}  // namespace BlockEffectUtil
