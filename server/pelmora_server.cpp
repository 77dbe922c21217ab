/*
 * Serves the game's HTTP routes with httplib on a background thread. The constructor registers the
 * handlers before anything listens; Start then binds and runs the listener, and Stop ends it and
 * joins the thread. A logging request is parsed into a row, charged to a rate limit and handed to
 * the store, and the first step that fails picks the status: 400, 429 or 503. Handlers run on the
 * pool's threads at the same time and share the options, the limit and the store, so the server
 * must outlive its listener, which the destructor sees to.
 */
#include "server/pelmora_server.h"

#include <httplib.h>

#include <fstream>
#include <sstream>

#include "server/game_services.h"
#include "server/requests.h"

namespace {

void Answer(httplib::Response& res, int status, const std::string& body) {
  res.status = status;
  res.set_content(body, "text/plain; charset=utf-8");
}

// Gives nullopt when the file cannot be opened, which the handlers turn into 404; an empty file
// still gives an empty string. Binary mode keeps image bytes unchanged.
std::optional<std::string> ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

PelmoraServer::PelmoraServer(ServerOptions options, ServerStore& store, GameServices* games)
    : options_(std::move(options)),
      store_(store),
      games_(games),
      http_(std::make_unique<httplib::Server>()),
      limit_(options_.ratePerSecond, options_.rateBurst) {
  Routes();
}

PelmoraServer::~PelmoraServer() {
  Stop();
}

bool PelmoraServer::Start() {
  // httplib answers the port it picked, or a negative number on failure, so port_ holds a real
  // port only after this succeeds.
  if (options_.port == 0) {
    port_ = http_->bind_to_any_port(options_.host);
    if (port_ <= 0) return false;
  } else {
    if (!http_->bind_to_port(options_.host, options_.port)) return false;
    port_ = options_.port;
  }
  // The socket is already bound here, so a failure has been returned to the caller and port() is
  // settled before the thread runs.
  thread_ = std::thread([this] { http_->listen_after_bind(); });
  return true;
}

void PelmoraServer::Stop() {
  // Not joinable before a successful Start or after an earlier Stop, so the destructor can call
  // this in either case.
  if (!thread_.joinable()) return;
  http_->stop();
  thread_.join();
}

void PelmoraServer::Routes() {
  httplib::Server& s = *http_;
  const int threads = options_.threads;
  // httplib takes ownership of the returned queue. The count is copied into the lambda, which runs
  // later, when listening begins.
  s.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
  // A client that sends its request slowly, or not at all, is let go.
  s.set_read_timeout(options_.readTimeoutSeconds, 0);
  s.set_write_timeout(5, 0);
  s.set_keep_alive_timeout(5);
  s.set_keep_alive_max_count(10000);
  s.set_tcp_nodelay(true);  // an answer leaves at once, not after the peer's delayed acknowledgement
  // 65536 bytes; a larger body gets 413, which the error handler below puts into words.
  s.set_payload_max_length(64 * 1024);

  // Each store route: the check, then the rate limit of the device (or of the address when the
  // request names none), then the store.
  using Req = httplib::Request;
  // The handlers outlive Routes, so they hold parse, device and add by copy; s is used only while
  // registering.
  auto route = [this, &s](const char* path, auto parse, auto device, auto add) {
    s.Get(path, [this, parse, device, add](const Req& req, httplib::Response& res) {
      std::string why;
      auto row = parse(req, why);
      if (!row) return Answer(res, 400, why);
      const std::string who = device(req);
      if (!limit_.Take(who.empty() ? "addr:" + req.remote_addr : "dev:" + who))
        return Answer(res, 429, "too many requests");
      if (!add(*row)) return Answer(res, 503, "not stored");
      Answer(res, 200, "Ok");
    });
  };
  auto noDevice = [](const Req&) { return std::string(); };
  route(
      "/index.php/api/index/index2",
      [](const Req& req, std::string& why) { return ParseLaunch(req.get_param_value("log"), why); },
      [](const Req& req) {
        // "abc|3|x" gives "abc"; without a bar, find answers npos and substr keeps the whole text.
        const std::string log = req.get_param_value("log");
        return log.substr(0, log.find('|'));
      },
      [this](const LaunchRow& r) { return store_.AddLaunch(r); });
  route(
      "/index.php/index/Logs",
      [](const Req& req, std::string& why) {
        return ParseError(req.get_param_value("log"), req.get_param_value("apkName"), why);
      },
      noDevice, [this](const ErrorRow& r) { return store_.AddError(r); });
  route(
      "/index.php/api/matrix_game/index",
      [](const Req& req, std::string& why) { return ParseInstall(req.get_param_value("log"), why); }, noDevice,
      [this](const InstallRow& r) { return store_.AddInstall(r); });
  route(
      "/analytics/events",
      [](const Req& req, std::string& why) {
        return ParseEvents(req.get_param_value("device"), req.get_param_value("events"), why);
      },
      [](const Req& req) { return req.get_param_value("device"); },
      [this](const std::vector<EventRow>& rows) { return store_.AddEvents(rows); });

  // The cross-promotion files, by fixed names: nothing a request says reaches a path but a
  // checked icon name.
  for (const char* name : {"GetGameCount", "more_game"}) {
    // httplib reads the path as a regular expression, hence the escaped dot.
    s.Get(std::string("/cfg/") + name + "\\.json", [this, name](const httplib::Request&, httplib::Response& res) {
      auto text = ReadFile(options_.files / "cfg" / (std::string(name) + ".json"));
      text ? res.set_content(*text, "application/json") : Answer(res, 404, "no such file");
    });
  }
  // The pattern must match the whole path and its group admits neither dot nor slash, so the name
  // cannot lead out of icon_ms.
  s.Get(R"(/icon_ms/([0-9a-z_]{1,40})\.png)", [this](const httplib::Request& req, httplib::Response& res) {
    auto bytes = ReadFile(options_.files / "icon_ms" / (req.matches[1].str() + ".png"));
    bytes ? res.set_content(*bytes, "image/png") : Answer(res, 404, "no such icon");
  });
  s.Get("/store/apps/details", [this](const httplib::Request& req, httplib::Response& res) {
    if (!IsPackageName(req.get_param_value("id"))) return Answer(res, 400, "bad id");
    // The page carries the version the way the game's lookup reads it.
    res.set_content("<html><body><script>AF_initDataCallback({key: 'ds:5', data:[[[\"" + options_.storeVersion +
                        "\"]],\"包含廣告\"]});</script></body></html>",
                    "text/html; charset=utf-8");
  });

  if (games_) games_->Routes(s);

  // httplib calls this for error statuses. A body set by Answer is kept; only bare errors, such as
  // an unmatched path, get a text here, as JSON under /gs/ and plain elsewhere.
  s.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
    if (!res.body.empty()) return;
    const char* why = res.status == 404 ? "no such path" : res.status == 413 ? "body too large" : "bad request";
    if (req.path.starts_with("/gs/"))
      res.set_content(std::string("{\"error\":\"") + why + "\"}", "application/json");
    else
      res.set_content(why, "text/plain");
  });
}
