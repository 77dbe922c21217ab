#include "frame/time_util.h"

#include "engine/engine.h"

namespace TimeUtil {

double GetSeconds() {
  return static_cast<double>(engine::Engine::Inst().clock().LocalNowMs()) / 1000.0;
}

std::string GetDate() {
  const int64_t utc8 = engine::Engine::Inst().clock().UtcNowMs() + 8 * 3600 * 1000;
  return engine::FormatDate(engine::CivilFromMs(utc8));
}

}  // namespace TimeUtil
