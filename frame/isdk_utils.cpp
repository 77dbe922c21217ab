/*
 * Turns the phone's answers, which arrive as named text messages, into the component's fields and
 * into the one "GameMain" message that carries the screen's size. OnMessage picks the handler by
 * name; the fit answer goes through GetFitHeight to InitScreen, which acts once.
 */
#include "frame/isdk_utils.h"

#include <charconv>

#include "engine/engine.h"

// Skips `index` bars, then cuts up to the next one. From "a||c", index 1 gives an empty field and
// index 2 gives "c"; an empty field and a missing one look the same to the caller.
std::string BarField(std::string_view text, int index) {
  size_t start = 0;
  for (int i = 0; i < index; ++i) {
    const size_t bar = text.find('|', start);
    if (bar == std::string_view::npos) return {};
    start = bar + 1;
  }
  const size_t end = text.find('|', start);
  return std::string(
      text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

std::string PickDeviceId(std::string_view answer) {
  for (int i = 0; i < 2; ++i)
    if (std::string f = BarField(answer, i); !f.empty()) return f;
  return BarField(answer, 2);
}

ISDKUtils*& ISDKUtils::inst() {
  return engine::InstanceOf<ISDKUtils>();
}

ISDKUtils::~ISDKUtils() {
  // Clears the slot only while it still holds this object, so a bridge registered since stays
  // reachable.
  if (inst() == this) inst() = nullptr;
}

void ISDKUtils::OnMessage(std::string_view method, std::string_view arg) {
  if (method == "GetFitHeight") GetFitHeight(arg);
  if (method == "LoadPkgName") LoadPkgName(arg);
  if (method == "ResultOsVersion") ResultOsVersion(arg);
}

void ISDKUtils::ResultOsVersion(std::string_view version) {
  int v = 0;
  auto [p, ec] = std::from_chars(version.data(), version.data() + version.size(), v);
  // The whole text must be a number: "13" is taken, but "13.1" stops at the dot and changes
  // nothing.
  if (ec == std::errc() && p == version.data() + version.size() && !version.empty()) VersionNum_ = v;
}

void ISDKUtils::GetFitHeight(std::string_view answer) {
  int fit = 0;
  size_t bar = answer.find('|');
  if (bar != std::string_view::npos) bar = answer.find('|', bar + 1);
  if (bar != std::string_view::npos) {
    std::string_view third = answer.substr(bar + 1);
    third = third.substr(0, third.find('|'));
    auto [p, ec] = std::from_chars(third.data(), third.data() + third.size(), fit);
    // Parsing "96px" has already written 96, so the value is put back to 0. The set-up below runs
    // even after a malformed answer, with no inset.
    if (ec != std::errc() || p != third.data() + third.size()) fit = 0;
  }
  engine::Engine::Inst().log().Info("高度适配:" + std::string(answer));
  InitScreen(fit);
}

void ISDKUtils::InitScreen(int fit) {
  if (isInitScreen) return;
  isInitScreen = true;
  engine::Engine& e = engine::Engine::Inst();
  gameObject().SendMessage("GameMain", std::to_string(e.screenWidth) + "," + std::to_string(e.screenHeight) +
                                           "," + std::to_string(fit));
}
