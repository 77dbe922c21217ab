/*
 * Starts web requests and delivers their results from Update, once a frame. The static calls wrap
 * the caller's callback and pass it to Ask, which gives it to the web client or, without one,
 * parks it in a per-run list. Update lets the client deliver first, then fails the parked requests
 * with an offline answer.
 */
#include "services/download_json.h"

#include <filesystem>
#include <fstream>
#include <utility>

#include "engine/engine.h"
#include "engine/run_state.h"

namespace {

// Requests asked with no web client: they fail at the next frame, never inside the call.
struct Unanswered {
  std::vector<std::function<void(engine::WebAnswer&)>> waiting, taking;
};

void Ask(std::string url, engine::WebKind kind, std::function<void(engine::WebAnswer&)> done) {
  if (auto* web = engine::WebClient::Inst()) {
    web->Get(std::move(url), kind, std::move(done));
  } else {
    engine::PerRun<Unanswered>().waiting.push_back(std::move(done));
  }
}

// Writes `body` to a file beside `file` and renames it over it, so that a failed write leaves the
// old file whole.
bool WriteWhole(const std::string& file, const std::string& body) {
  std::error_code ec;
  const std::filesystem::path path(file);
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  // The temporary file sits in the same directory, so the rename stays within one file system.
  const std::filesystem::path temp = path.string() + ".part";
  {
    // The inner block closes the stream before the rename.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out.write(body.data(), static_cast<std::streamsize>(body.size()))) return false;
  }
  std::filesystem::rename(temp, path, ec);
  return !ec;
}

}  // namespace

DownloadJson* DownloadJson::Inst() {
  return engine::Engine::Exists() ? engine::Engine::Inst().mainObject().GetComponent<DownloadJson>()
                                  : nullptr;
}

void DownloadJson::Update() {
  if (auto* web = engine::WebClient::Inst()) web->Deliver();
  auto& un = engine::PerRun<Unanswered>();
  if (un.waiting.empty()) return;
  // Callbacks may ask again while the loop runs; the swap sends those requests to the other list,
  // so the loop's list stays unchanged and they fail a frame later.
  un.taking.swap(un.waiting);
  for (auto& done : un.taking) {
    engine::WebAnswer offline;
    offline.error = "offline: no web";
    done(offline);
  }
  un.taking.clear();
}

void DownloadJson::DownJson(std::string_view url, TextDone done) {
  Ask(engine::NormaliseUrl(url), engine::WebKind::Text, [done = std::move(done)](engine::WebAnswer& a) {
    // A successful answer with an empty body looks the same to the caller as a failure.
    if (done) done(a.ok() ? a.body : std::string());
  });
}

void DownloadJson::DownJson(std::string_view url, TextDone done, const std::string& file) {
  Ask(std::string(url), engine::WebKind::Text, [done = std::move(done), file](engine::WebAnswer& a) {
    // The order matters: the body of a failed request never reaches the file.
    const bool written = a.ok() && WriteWhole(file, a.body);
    if (done) done(written ? "11" : "");
  });
}

void DownloadJson::DownImgBytes(std::string_view url, BytesDone done) {
  Ask(engine::NormaliseUrl(url), engine::WebKind::Image, [done = std::move(done)](engine::WebAnswer& a) {
    if (done) done(a);
  });
}
