#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

  // Hands an address that engine::UrlRefusal accepts to the system's opener (a browser, the mail
  // program, the store) as one argument; false when it could not be handed over. Implementations
  // check the address again and refuse what UrlRefusal refuses.
  virtual bool OpenUrl(const std::string& url) = 0;
  virtual void SetClipboard(std::string_view text) = 0;
  // The app's screen brightness from 0 to 1; -1 gives the brightness back to the system.
  virtual void SetBrightness(float value) = 0;
  // The number on the app's badge (0 takes it away), with the notice's title and text.
  virtual void SetBadge(int number, std::string_view title, std::string_view text) = 0;
  // The system's country as two capital letters, "" when it does not say.
  virtual std::string CountryCode() = 0;
  // Answers "ResultOsVersion" with the system's version number.
  virtual void RequestOsVersion() = 0;
  // The lowest version answered by RequestOsVersion on which badges show.
  virtual int BadgeMinVersion() const = 0;
  // A new device id made at random (the bridge stores it once; never a hardware serial).
  virtual std::string NewDeviceId() = 0;
  // Free storage for the app's data, in megabytes.
  virtual int64_t FreeDiskMegabytes() = 0;
  // Whether the device reports a network it can reach.
  virtual bool NetworkReachable() = 0;
  // Whether the app of `package` is installed on the device.
  virtual bool AppInstalled(std::string_view package) = 0;
  // The folder where the app keeps files of its own (the cross-promotion icons).
  virtual std::string DataFolder() = 0;
};
