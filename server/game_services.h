#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "server/game_store.h"
#include "server/gs_crypto.h"
#include "server/gs_rules.h"
#include "server/rate_limit.h"

namespace httplib {
class Server;
}

struct GameServiceOptions {
  std::string secret;              // signs the tokens; a setting, never in the code
  int64_t tokenSeconds = 24 * 3600;  // how long a token is good
  int64_t maxScore = 5000;
  double ratePerSecond = 10, rateBurst = 30;  // requests of one player (sign-ins: of one device)
  NameWords words;
  std::function<int64_t()> clock;  // unix seconds; the system's clock when empty
  // One line a request (method, path, status, milliseconds, and a keyed tag of the player or the
  // device, never a token or a device id); nothing is logged when empty.
  std::function<void(const std::string&)> log;
};

// The game services under /gs/: sign-in, profiles, score reports and leaderboards, players'
// profiles, achievements and sign-out (docs/server.md). Every answer is JSON; every request but
// the sign-in carries its token in the Authorization header.
class GameServices {
 public:
  GameServices(GameServiceOptions options, GameStore& store);
  void Routes(httplib::Server& server);
  int64_t Now() const;
  const TokenSigner& signer() const { return signer_; }

 private:
  GameServiceOptions options_;
  GameStore& store_;
  TokenSigner signer_;
  RateLimit limit_;
};
