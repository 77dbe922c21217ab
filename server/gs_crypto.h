#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The game services' tokens: "<player>.<session>.<expires>.<mac>", the mac an HMAC-SHA256 of the
// rest under the server's secret (base64url). A token names its player and a session of its own,
// which signing out revokes; it is good until `expires` (unix seconds).
struct TokenClaims {
  std::string player;
  std::string session;
  int64_t expires = 0;
};

class TokenSigner {
 public:
  explicit TokenSigner(std::string secret) : secret_(std::move(secret)) {}
  std::string Sign(const TokenClaims& claims) const;
  // The claims of a token signed with this secret and not expired at `now`; nullopt otherwise.
  std::optional<TokenClaims> Check(std::string_view token, int64_t now) const;
  // A short keyed hash that names a value (a device, a session) in log lines and dumps without
  // giving it away.
  std::string Tag(std::string_view value) const;

 private:
  std::string secret_;
};

// `bytes` random bytes from the system's generator, as lowercase hex.
std::string RandomHex(size_t bytes);
// The SHA-256 of `text` as lowercase hex: how a device id is kept in the store.
std::string Sha256Hex(std::string_view text);
// The secret of the embedded store when no other is given: read from `file`, or made (32 random
// bytes as hex) and written there with mode 0600 the first time. Throws std::runtime_error when
// it can neither read nor make it, or when the file is readable by others.
std::string LoadOrMakeSecret(const std::string& file);
// A secret read from a file (its first line, at least 16 bytes). Throws std::runtime_error.
std::string ReadSecret(const std::string& file);
