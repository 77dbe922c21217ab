#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/game_object.h"
#include "engine/web.h"

// The game's web requests. Placed on "main": each frame it hands the ended requests' answers to
// their callbacks, so that every callback runs on the frame thread within the game's own update
// and play never waits for the network. Without a web client (no server set) every request fails
// at the next frame, as an offline phone's would.
class DownloadJson final : public engine::Component {
 public:
  using TextDone = std::function<void(const std::string& text)>;
  using BytesDone = std::function<void(const engine::WebAnswer& answer)>;

  void Update() override;

  // GET `url` (normalised to an absolute URI). The callback gets the answer's text, or "" when no
  // whole answer with a success status came (offline, refused, timed out, too large, an error page).
  static void DownJson(std::string_view url, TextDone done);
  // GET `url` unchanged and write the answer's body to `file` (replacing it): the callback gets
  // "11" once written, "" on a failure (nothing is written then).
  static void DownJson(std::string_view url, TextDone done, const std::string& file);
  // GET an image's bytes; the callback sees the whole answer (ok() false on a failure).
  static void DownImgBytes(std::string_view url, BytesDone done);

  static DownloadJson* Inst();
};
