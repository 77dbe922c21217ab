#include "ui/block_effect.h"

#include "frame/particle_effect.h"
#include "toolkit/particle_content.h"

namespace BlockEffectUtil {

void Attach(toolkit::UiComponent* component) {
  if (!component || !component->GetChild("imgEffect1")) return;
  // A broken file is logged once a run, however many components ask for it.
  const engine::EffectTemplate* templ = EffectLibrary::Find("Effect/Block");
  if (!templ) return;
  for (const char* name : {"imgEffect1", "imgEffect2"})
    if (auto* graph = component->GetChildAs<toolkit::UiGraph>(name))
      graph->SetContent(std::make_shared<toolkit::ParticleContent>(*templ, EffectSeed()));
}

}  // namespace BlockEffectUtil
