/*
 * Sends engine errors and exceptions to the error log address, unless the store shows a newer
 * version than the running one. Awake reads both versions, starts the store lookup and then
 * subscribes to the log; the destructor unsubscribes. The lookup's answer updates lastVersion_ and
 * the stored copy, and OnLog checks that field on each message. The text helpers at the top pull
 * version numbers out of the page and out of version strings.
 */
#include "services/log_collect.h"

#include <cstdlib>

#include "engine/decimal_text.h"
#include "engine/engine.h"
#include "frame/isdk_utils.h"
#include "frame/settings.h"
#include "services/download_json.h"
#include "services/sdk_utils.h"

namespace {

// The leading "\d+\.\d+" of `text` as a number, or a negative value.
double LeadingNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  // Digits are needed on both sides of the dot: "12" and "1." give -1, while "1.4.2" stops at the
  // second dot and gives 1.4.
  if (i == 0 || i >= text.size() || text[i] != '.') return -1;
  size_t j = i + 1;
  while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
  if (j == i + 1) return -1;
  // strtod needs a terminated string, which a view does not promise, hence the copy.
  return std::strtod(std::string(text.substr(0, j)).c_str(), nullptr);
}

// The first `[[["x.y"]],` of `group`, as a number; negative without one.
double FirstVersionIn(std::string_view group) {
  static constexpr std::string_view kOpen = "[[[\"";
  for (size_t at = group.find(kOpen); at != std::string_view::npos; at = group.find(kOpen, at + 1)) {
    std::string_view rest = group.substr(at + kOpen.size());
    size_t n = 0;
    while (n < rest.size() && ((rest[n] >= '0' && rest[n] <= '9') || rest[n] == '.')) ++n;
    const std::string_view number = rest.substr(0, n);
    // In [[["1.42"]], the number is "1.42" and the closing text follows it. "1.4.2" has two dots
    // and is passed over, and the search goes on behind it.
    if (rest.substr(n).starts_with("\"]],") && LeadingNumber(number) >= 0 &&
        number.find('.') == number.rfind('.'))
      return LeadingNumber(number);
  }
  return -1;
}

}  // namespace

double LogCollect::StoreVersion(std::string_view page) {
  static constexpr std::string_view kCall = "AF_initDataCallback(";
  for (size_t at = page.find(kCall); at != std::string_view::npos; at = page.find(kCall, at + 1)) {
    const size_t start = at + kCall.size();
    const size_t close = page.find(')', start);
    // With no closing bracket after this call there is none for a later one either.
    if (close == std::string_view::npos) break;
    const std::string_view group = page.substr(start, close - start);
    if (group.find('\n') != std::string_view::npos) continue;  // a call of several lines is no match
    // This text is in Chinese because LookUpStoreVersion asks for the page with hl=zh_HK; the two
    // have to change together.
    if (group.find("包含廣告") == std::string_view::npos) continue;
    if (const double v = FirstVersionIn(group); v >= 0) return v;
  }
  return -1;
}

double LogCollect::VersionNumber(std::string_view version) {
  const double v = LeadingNumber(version);
  return v < 0 ? 0 : v;
}

void LogCollect::Awake() {
  engine::Engine& e = engine::Engine::Inst();
  currentVersion_ = VersionNumber(e.info().appVersion);
  // The version found in an earlier run serves until the page is answered, or for the whole run if
  // the lookup fails.
  if (auto stored = e.store().GetString(Key_)) lastVersion_ = std::strtod(stored->c_str(), nullptr);
  LookUpStoreVersion();
  showStackTrace_ = true;
  collecting_ = true;
  // Subscribed last, so that OnLog finds the versions and flags already set.
  subscription_ = e.log().Subscribe([this](engine::LogType type, std::string_view message,
                                           std::string_view stack) { OnLog(type, message, stack); });
}

LogCollect::~LogCollect() {
  // A subscription_ of 0 means Awake never subscribed.
  if (subscription_ && engine::Engine::Exists()) engine::Engine::Inst().log().Unsubscribe(subscription_);
}

void LogCollect::LookUpStoreVersion() {
  const std::string& host = Settings::Get().storePageHost;
  ISDKUtils* sdk = ISDKUtils::inst();
  if (host.empty() || !sdk) return;
  const std::string url = host + "/store/apps/details?id=" + PercentEncode(sdk->GetPkgName()) + "&hl=zh_HK";
  DownloadJson::DownJson(url, [this](const std::string& page) {
    const double v = StoreVersion(page);
    // A failed download gives an empty page and so ends here too, keeping the earlier version.
    if (v < 0) return;
    lastVersion_ = v;
    engine::Engine::Inst().store().SetString(Key_, engine::WriteDecimal(v));
  });
}

void LogCollect::OnLog(engine::LogType type, std::string_view message, std::string_view stackTrace) {
  // With 1.5 in the store and 1.4 running, nothing is reported; equal versions are.
  if (lastVersion_ > currentVersion_ || !collecting_) return;
  if (message.empty() && stackTrace.empty()) return;
  // Only a direct repeat is dropped: A, A, B, A leaves A, B, A.
  if (haveLast_ && message == lastMessage_ && stackTrace == lastStackTrace_ && type == lastType_) return;
  // Remembered before the type is looked at, so a plain log line between two equal errors lets the
  // second one through.
  haveLast_ = true;
  lastMessage_ = std::string(message);
  lastStackTrace_ = std::string(stackTrace);
  lastType_ = type;
  const engine::SystemInfo& info = engine::Engine::Inst().info();
  const std::string device = "deviceName: " + info.deviceName + "\ndeviceModel: " + info.deviceModel +
                             "\noperatingSystem:" + info.operatingSystem +
                             "\ngraphicsDeviceName: " + info.graphicsDevice + "\n";
  const std::string stack = showStackTrace_ ? std::string(stackTrace) : std::string();
  std::string report;
  if (type == engine::LogType::Exception) {
    report = "device: " + device + "\nException: " + std::string(message) + "\nstack trace: " + stack;
  } else if (type == engine::LogType::Error) {
    // These two graphics errors are left out of the reports.
    if (message.find("EGL_BAD_ALLOC") != std::string_view::npos ||
        message.find("EGL_BAD_NATIVE_WINDOW") != std::string_view::npos)
      return;
    report = device + "\n Error:" + std::string(message) + "\nstack trace: " + stack;
  } else {
    return;
  }
  const std::string& prefix = Settings::Get().errorLogUrl;
  if (prefix.empty()) return;
  // The report is one query value: whatever the message holds ("&", "#", "+"), it cannot end it.
  DownloadJson::DownJson(
      prefix + PercentEncode(report) + "&apkName=Pelmora_0/" + PercentEncode(info.appVersion), nullptr);
}
