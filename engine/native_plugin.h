#pragma once

#include <cstdint>
#include <string>

// The app's native side, as the platform provides it (the desktop, the headless driver). Answers
// that take time arrive as named messages to the object "main".
class NativePlugin {
 public:
  virtual ~NativePlugin() = default;
  // Measures the display cut-out; answers "GetFitHeight" with "width|height|inset".
  virtual void MeasureCutout() = 0;
  virtual void SetVibrator(int64_t milliseconds, int amplitude) = 0;
  // Whether app-open adverts may show.
  virtual void SetAdOpen(bool enabled) = 0;
};
