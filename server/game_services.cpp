/*
 * Answers the game's HTTP calls under /gs/ for sign-in, profiles, scores, ranked lists and
 * achievements, with JSON in both directions. Routes registers a handler for each path, and
 * `logged` gives each request its own Exchange, which carries the answer and the log tag. Apart
 * from sign-in, which issues the token, a handler first runs `authorise`, then checks its input,
 * and goes to the store after that. A null or false result from the store becomes a 503. httplib
 * serves requests on several threads, so store_, signer_ and limit_ are shared between handlers
 * running at once.
 */
#include "server/game_services.h"

#include <httplib.h>

#include <charconv>
#include <chrono>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// In bytes, compared with the whole body before it is parsed.
constexpr size_t kBodyMax = 4096;
// Avatars run from 0 to kAvatars - 1; the error text in `profileOf` spells out 0-11 and must
// change with this.
constexpr int kAvatars = 12;
// A full page of kRowsMax rows plus the caller's own row makes 31 ids, which still fit in one
// /gs/players request. The error text there repeats the number.
constexpr size_t kPlayersMax = 31;
constexpr int64_t kRowsMax = 30;
// Eight digits, so it stays within the nine that Whole reads. A larger limit of ten digits would
// need that check widened too.
constexpr int64_t kOffsetMax = 10'000'000;
constexpr int64_t kStepsMax = 1'000'000;

// A player or session id as the server makes them: lowercase hex digits and letters.
bool IsPlayerId(std::string_view t) {
  // The empty case matters to /gs/players, where a missing list or a stray comma yields an empty
  // id.
  if (t.empty() || t.size() > 64) return false;
  for (char c : t)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
  return true;
}

// A whole decimal number within [min, max] from a query value, or null. The entire text must be
// used, so "30x" and "+30" are refused, while "007" reads as 7. Ten characters or more are refused
// before parsing, even if they are leading zeros.
std::optional<int64_t> Whole(std::string_view text, int64_t min, int64_t max) {
  int64_t v = 0;
  if (text.empty() || text.size() > 9) return std::nullopt;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < min || v > max) return std::nullopt;
  return v;
}

// A JSON integer within [min, max] (a number with a fraction, a string or anything else is not).
std::optional<int64_t> JsonWhole(const Json& j, int64_t min, int64_t max) {
  // The parser stores non-negative integers as unsigned and negative ones as signed, so both kinds
  // are handled. The upper bound is compared as unsigned before the cast, because a value such as
  // 18446744073709551615 would turn into -1 and could pass as small. This needs `max` to be
  // non-negative.
  if (j.is_number_unsigned()) {
    const uint64_t v = j.get<uint64_t>();
    if (v > static_cast<uint64_t>(max)) return std::nullopt;
    const auto s = static_cast<int64_t>(v);
    return s >= min ? std::optional(s) : std::nullopt;
  }
  if (!j.is_number_integer()) return std::nullopt;
  const int64_t v = j.get<int64_t>();
  return v >= min && v <= max ? std::optional(v) : std::nullopt;
}

// One request's answer and its log line.
struct Exchange {
  const httplib::Request& req;
  httplib::Response& res;
  Clock::time_point start = Clock::now();
  std::string who;  // a tag of the player or device, for the log

  void Send(int status, const Json& body) {
    res.status = status;
    // With `replace`, bytes that are not valid UTF-8 come out as the replacement character; the
    // default handler would throw in the middle of an answer.
    res.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    char timing[48];
    // The time up to this answer, in milliseconds. The log line measures again after the handler
    // returns, so its figure is slightly larger.
    std::snprintf(timing, sizeof timing, "app;dur=%.3f", ms);
    res.set_header("Server-Timing", timing);
  }
  void Fail(int status, const std::string& why) { Send(status, Json{{"error", why}}); }
};

}  // namespace

// signer_ and limit_ are built from options_, not from the parameter, which has been moved from by
// then. Members are initialised in the order of their declaration, so options_ has to be declared
// before both.
GameServices::GameServices(GameServiceOptions options, GameStore& store)
    : options_(std::move(options)),
      store_(store),
      signer_(options_.secret),
      limit_(options_.ratePerSecond, options_.rateBurst) {}

// Seconds since the Unix epoch. A clock given in the options replaces the system's, and token
// expiry, score times and board periods all follow it.
int64_t GameServices::Now() const {
  if (options_.clock) return options_.clock();
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The helper lambdas are locals of this method, so the handlers copy them with [=]; capturing them
// by reference would leave them dangling once Routes returns. `this` is captured as a pointer, so
// this object must outlive the server's use of the routes.
void GameServices::Routes(httplib::Server& s) {
  using Req = httplib::Request;
  using Res = httplib::Response;

  // Wraps a handler: the log line after it. The path is logged without its query.
  auto logged = [this](auto handler) {
    return [this, handler](const Req& req, Res& res) {
      Exchange x{req, res, Clock::now(), {}};
      handler(x);
      if (options_.log) {
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - x.start).count();
        char line[256];
        // snprintf cuts a line that is longer than the buffer, so a very long path loses the end
        // of the line, status and time included.
        std::snprintf(line, sizeof line, "%s %s %d %.3f ms %s", req.method.c_str(), req.path.c_str(), res.status,
                      ms, x.who.empty() ? "-" : x.who.c_str());
        options_.log(line);
      }
    };
  };
  // The body as a JSON object; answers 400 (or 413) itself otherwise.
  auto body = [](Exchange& x) -> std::optional<Json> {
    if (x.req.body.size() > kBodyMax) return x.Fail(413, "body too large"), std::nullopt;
    // With exceptions turned off, malformed text gives a discarded value, which is not an object,
    // so bad syntax, an empty body and a bare array all get the same 400.
    Json j = Json::parse(x.req.body, nullptr, false);
    if (!j.is_object()) return x.Fail(400, "the body wants a JSON object"), std::nullopt;
    return j;
  };
  // The caller's token, checked, not revoked, and within the caller's rate; answers itself otherwise.
  auto authorise = [this](Exchange& x) -> std::optional<TokenClaims> {
    // Takes no share of the rate itself: handlers call withinRate separately. The scheme is
    // matched with exact case and one space, and the 7 below is the length of "Bearer ".
    const std::string header = x.req.get_header_value("Authorization");
    if (!header.starts_with("Bearer ")) return x.Fail(401, "no token"), std::nullopt;
    auto claims = signer_.Check(std::string_view(header).substr(7), Now());
    if (!claims) return x.Fail(401, "the token is forged or expired"), std::nullopt;
    // Set before the revocation check, so the log names the player even when that check ends in a
    // 401 or 503.
    x.who = "player " + claims->player;
    const auto revoked = store_.IsRevoked(claims->session);
    // Null means the store could not tell, which is kept apart from false: a token is not accepted
    // while its revocation is unknown.
    if (!revoked) return x.Fail(503, "the store is down"), std::nullopt;
    if (*revoked) return x.Fail(401, "the token was signed out"), std::nullopt;
    return claims;
  };
  // Keys carry a "device:" or "player:" prefix, so the two kinds cannot share an allowance.
  // Handlers with input call this after checking it, so a malformed request is answered 400
  // without reaching the limiter.
  auto withinRate = [this](Exchange& x, const std::string& key) {
    if (limit_.Take(key)) return true;
    x.Fail(429, "too many requests");
    return false;
  };
  // A name and an avatar, checked.
  auto profileOf = [this](Exchange& x, const Json& j) -> std::optional<GsProfile> {
    // contains and is_string come first because reading a missing key of a const Json is undefined
    // and get throws on another type.
    if (!j.contains("name") || !j["name"].is_string()) return x.Fail(400, "name wants a string"), std::nullopt;
    // The avatar is required: a missing one ends in the same 400 as one out of range.
    const auto avatar = j.contains("avatar") ? JsonWhole(j["avatar"], 0, kAvatars - 1) : std::nullopt;
    if (!avatar) return x.Fail(400, "avatar wants a whole number 0-11"), std::nullopt;
    std::string why;
    auto name = CheckName(j["name"].get<std::string>(), options_.words, why);
    if (!name) return x.Fail(400, why), std::nullopt;
    // The player id stays empty here; /gs/profile fills it from the token, and sign-in passes the
    // id of `fresh` separately.
    return GsProfile{"", *name, static_cast<int>(*avatar)};
  };

  s.Post("/gs/signin", logged([=, this](Exchange& x) {
           auto j = body(x);
           if (!j) return;
           if (!(*j).contains("device") || !(*j)["device"].is_string() ||
               !IsGsDeviceId((*j)["device"].get<std::string>()))
             return x.Fail(400, "device wants 8-64 of A-Z a-z 0-9 _ -");
           const std::string device = (*j)["device"].get<std::string>();
           const std::string hash = Sha256Hex(device);
           x.who = "device " + signer_.Tag(hash);
           std::optional<GsProfile> profile;
           // Either field asks for a profile, and profileOf then wants both, so a name without an
           // avatar is refused. With neither, `profile` stays null.
           if (j->contains("name") || j->contains("avatar")) {
             profile = profileOf(x, *j);
             if (!profile) return;
           }
           if (!withinRate(x, "device:" + hash)) return;
           // Four random digits for the default name, padded with zeros: 42 gives "Player0042".
           const std::string digits = std::to_string(std::stoull(RandomHex(4), nullptr, 16) % 10000);
           const GsProfile fresh{"p" + RandomHex(8), "Player" + std::string(4 - digits.size(), '0') + digits, 0};
           const auto player = store_.SignIn(hash, fresh, profile);
           if (!player) return x.Fail(503, "the store is down");
           // The session id is new for each sign-in, so signing out revokes this token and not the
           // player's others. The id, name and avatar answered come from the store's result, not
           // from `fresh`.
           const TokenClaims claims{player->player, RandomHex(8), Now() + options_.tokenSeconds};
           x.who = "player " + player->player;
           x.Send(200, Json{{"player", player->player},
                            {"token", signer_.Sign(claims)},
                            {"expires", claims.expires},
                            {"name", player->name},
                            {"avatar", player->avatar}});
         }));

  s.Post("/gs/profile", logged([=, this](Exchange& x) {
           auto claims = authorise(x);
           if (!claims) return;
           auto j = body(x);
           if (!j) return;
           auto profile = profileOf(x, *j);
           if (!profile || !withinRate(x, "player:" + claims->player)) return;
           // The id comes from the token and not from the body, so a caller can change no other
           // profile.
           profile->player = claims->player;
           const auto known = store_.SetProfile(*profile);
           if (!known) return x.Fail(503, "the store is down");
           if (!*known) return x.Fail(401, "no such player");
           x.Send(200, Json{{"player", profile->player}, {"name", profile->name}, {"avatar", profile->avatar}});
         }));

  s.Post("/gs/score", logged([=, this](Exchange& x) {
           auto claims = authorise(x);
           if (!claims) return;
           auto j = body(x);
           if (!j) return;
           if (!j->contains("board") || !(*j)["board"].is_string() || !IsGsId((*j)["board"].get<std::string>()))
             return x.Fail(400, "board wants 1-64 of A-Z a-z 0-9 _ . -");
           const auto score = j->contains("score") ? JsonWhole((*j)["score"], 1, options_.maxScore) : std::nullopt;
           if (!score) return x.Fail(400, "score wants a whole number 1-" + std::to_string(options_.maxScore));
           if (j->contains("player")) {
             if (!(*j)["player"].is_string()) return x.Fail(400, "player wants a string");
             if ((*j)["player"].get<std::string>() != claims->player)
               return x.Fail(403, "a player reports only their own scores");
           }
           if (!withinRate(x, "player:" + claims->player)) return;
           GsReport r{claims->player, (*j)["board"].get<std::string>(), *score, Now(), "", ""};
           // The periods come from the report's own time, not a second call to Now(), so a score
           // sent as a period ends cannot carry the time of one period and the key of the next.
           const PeriodKeys periods = PeriodsAt(r.at);
           r.daily = periods.daily;
           r.weekly = periods.weekly;
           const auto best = store_.ReportScore(r);
           if (!best) return x.Fail(503, "the store is down");
           x.Send(200, Json{{"ok", true},
                            {"best", {{"daily", best->daily}, {"weekly", best->weekly}, {"alltime", best->alltime}}}});
         }));

  s.Get("/gs/top", logged([=, this](Exchange& x) {
          auto claims = authorise(x);
          if (!claims) return;
          const std::string board = x.req.get_param_value("board"), span = x.req.get_param_value("span");
          if (!IsGsId(board)) return x.Fail(400, "board wants 1-64 of A-Z a-z 0-9 _ . -");
          if (span != "daily" && span != "weekly" && span != "alltime")
            return x.Fail(400, "span wants daily, weekly or alltime");
          const auto rows = x.req.has_param("rows") ? Whole(x.req.get_param_value("rows"), 1, kRowsMax)
                                                    : std::optional<int64_t>(kRowsMax);
          if (!rows) return x.Fail(400, "rows wants 1-30");
          const PeriodKeys now = PeriodsAt(Now());
          std::string period = span == "daily" ? now.daily : span == "weekly" ? now.weekly : now.alltime;
          int64_t offset = 0;
          if (x.req.has_param("page")) {
            // A page token: the period it pages through and the offset of its first row.
            const std::string page = x.req.get_param_value("page");
            // The first dot splits the token, so period keys must not contain one. The token's
            // period replaces the current one, so paging begun before a daily board turns over
            // continues in the old board. The offset starts at 1 because the first page has no
            // token.
            const size_t dot = page.find('.');
            const auto at = dot == std::string::npos ? std::nullopt : Whole(page.substr(dot + 1), 1, kOffsetMax);
            if (!at || !IsPeriodOf(page.substr(0, dot), span)) return x.Fail(400, "bad page token");
            period = page.substr(0, dot);
            offset = *at;
          }
          if (!withinRate(x, "player:" + claims->player)) return;
          const auto got = store_.Top(board, period, offset, *rows, claims->player);
          if (!got) return x.Fail(503, "the store is down");
          auto row = [](const GsRow& r) { return Json{{"player", r.player}, {"rank", r.rank}, {"score", r.score}}; };
          Json scores = Json::array();
          for (const GsRow& r : got->rows) scores.push_back(row(r));
          // With 75 rows in all and 30 a page, offset 30 gives next 60 and a token; offset 60
          // returns 15 rows, next is 75 and the token is empty, which ends the paging. An empty
          // page also ends it, since its token would repeat the same offset, and so does an offset
          // that Whole would refuse.
          const int64_t next = offset + static_cast<int64_t>(got->rows.size());
          x.Send(200, Json{{"valid", true},
                           {"board", board},
                           {"span", span},
                           {"me", got->me ? row(*got->me) : Json(nullptr)},
                           {"scores", scores},
                           {"next", next < got->total && next <= kOffsetMax && !got->rows.empty()
                                        ? period + "." + std::to_string(next)
                                        : ""}});
        }));

  s.Get("/gs/players", logged([=, this](Exchange& x) {
          auto claims = authorise(x);
          if (!claims) return;
          std::vector<std::string> ids;
          const std::string list = x.req.get_param_value("ids");
          // The `<=` keeps the empty piece after a last comma: "a," gives "a" and "", and the
          // check below refuses the second. An empty list gives one empty id and is refused too.
          for (size_t start = 0; start <= list.size();) {
            const size_t comma = std::min(list.find(',', start), list.size());
            ids.push_back(list.substr(start, comma - start));
            start = comma + 1;
          }
          if (ids.size() > kPlayersMax) return x.Fail(400, "at most 31 ids");
          for (const std::string& id : ids)
            if (!IsPlayerId(id)) return x.Fail(400, "ids wants player ids joined by commas");
          if (!withinRate(x, "player:" + claims->player)) return;
          const auto players = store_.Players(ids);
          if (!players) return x.Fail(503, "the store is down");
          Json out = Json::array();
          for (const GsProfile& p : *players)
            out.push_back(Json{{"player", p.player}, {"name", p.name}, {"avatar", p.avatar}});
          x.Send(200, Json{{"players", out}});
        }));

  s.Post("/gs/achievement", logged([=, this](Exchange& x) {
           auto claims = authorise(x);
           if (!claims) return;
           auto j = body(x);
           if (!j) return;
           if (!j->contains("id") || !(*j)["id"].is_string() || !IsGsId((*j)["id"].get<std::string>()))
             return x.Fail(400, "id wants 1-64 of A-Z a-z 0-9 _ . -");
           std::optional<double> percent;
           std::optional<int64_t> steps;
           // The two are equal when both or neither are present, so past this line exactly one of
           // `percent` and `steps` gets set and the other reaches the store as null.
           if (j->contains("percent") == j->contains("steps")) return x.Fail(400, "percent or steps, one of them");
           if (j->contains("percent")) {
             const Json& p = (*j)["percent"];
             if (!p.is_number() || !(p.get<double>() >= 0 && p.get<double>() <= 100))
               return x.Fail(400, "percent wants a number 0-100");
             percent = p.get<double>();
           } else {
             steps = JsonWhole((*j)["steps"], 0, kStepsMax);
             if (!steps) return x.Fail(400, "steps wants a whole number 0-1000000");
           }
           if (!withinRate(x, "player:" + claims->player)) return;
           if (!store_.SetAchievement(claims->player, (*j)["id"].get<std::string>(), percent, steps))
             return x.Fail(503, "the store is down");
           x.Send(200, Json{{"ok", true}});
         }));

  s.Get("/gs/achievements", logged([=, this](Exchange& x) {
          auto claims = authorise(x);
          if (!claims || !withinRate(x, "player:" + claims->player)) return;
          const auto list = store_.Achievements(claims->player);
          if (!list) return x.Fail(503, "the store is down");
          Json out = Json::array();
          for (const GsAchievement& a : *list) out.push_back(Json{{"id", a.id}, {"percent", a.percent}, {"steps", a.steps}});
          x.Send(200, Json{{"achievements", out}});
        }));

  s.Post("/gs/signout", logged([=, this](Exchange& x) {
           auto claims = authorise(x);
           if (!claims) return;
           // The expiry goes along because a revocation matters only until the token would have
           // run out. Signing out is not counted against the rate.
           if (!store_.Revoke(claims->session, claims->expires)) return x.Fail(503, "the store is down");
           x.Send(200, Json{{"ok", true}});
         }));
}
