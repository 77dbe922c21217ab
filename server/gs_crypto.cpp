/*
 * Makes and checks the signed tokens of the game services, and supplies the hashes and random text
 * around them. Sign and Tag put their text through the same keyed Mac, and Check recomputes that
 * mac before it reads any field of the body. Signers agree on a token only when they were built
 * from the same secret. ReadSecret takes a secret from a file, and LoadOrMakeSecret creates that
 * file when it is absent.
 */
#include "server/gs_crypto.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace {

constexpr char kBase64Url[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Three bytes become four characters, with no '=' padding: a last group of one byte gives two
// characters and one of two bytes gives three, so a 32-byte mac comes out as 43.
std::string Base64Url(const unsigned char* data, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; i += 3) {
    const uint32_t v = (uint32_t(data[i]) << 16) | (i + 1 < n ? uint32_t(data[i + 1]) << 8 : 0) |
                       (i + 2 < n ? uint32_t(data[i + 2]) : 0);
    out += kBase64Url[(v >> 18) & 63];
    out += kBase64Url[(v >> 12) & 63];
    if (i + 1 < n) out += kBase64Url[(v >> 6) & 63];
    if (i + 2 < n) out += kBase64Url[v & 63];
  }
  return out;
}

std::string Hex(const unsigned char* data, size_t n) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += kDigits[data[i] >> 4];
    out += kDigits[data[i] & 15];
  }
  return out;
}

std::string Mac(const std::string& secret, std::string_view text) {
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()), reinterpret_cast<const unsigned char*>(text.data()),
       text.size(), mac, &len);
  return Base64Url(mac, len);
}

// Barring '.' keeps the split of a token unambiguous; RandomHex(32), at 64 characters, just fits.
bool IsIdText(std::string_view t) {
  if (t.empty() || t.size() > 64) return false;
  for (char c : t)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
  return true;
}

}  // namespace

std::string TokenSigner::Sign(const TokenClaims& c) const {
  // The expiry is part of the signed body, so changing it breaks the mac. Ids are not checked
  // here: one that IsIdText refuses still gets signed, but Check turns the token down.
  const std::string body = c.player + "." + c.session + "." + std::to_string(c.expires);
  return body + "." + Mac(secret_, body);
}

std::optional<TokenClaims> TokenSigner::Check(std::string_view token, int64_t now) const {
  if (token.size() > 256) return std::nullopt;
  // Base64url has no '.', so the last dot is where the signed body ends.
  const size_t last = token.rfind('.');
  if (last == std::string_view::npos) return std::nullopt;
  const std::string_view body = token.substr(0, last);
  const std::string expected = Mac(secret_, body);
  const std::string_view mac = token.substr(last + 1);
  // Sizes are compared first because CRYPTO_memcmp reads mac.size() bytes of both; its time does
  // not depend on where they differ.
  if (mac.size() != expected.size() || CRYPTO_memcmp(mac.data(), expected.data(), mac.size()) != 0)
    return std::nullopt;
  const size_t a = body.find('.'), b = a == std::string_view::npos ? a : body.find('.', a + 1);
  if (b == std::string_view::npos) return std::nullopt;
  TokenClaims c{std::string(body.substr(0, a)), std::string(body.substr(a + 1, b - a - 1)), 0};
  const std::string_view exp = body.substr(b + 1);
  const auto [end, ec] = std::from_chars(exp.data(), exp.data() + exp.size(), c.expires);
  // The number must fill the whole field: "123x" parses as 123 but leaves `end` short, and is
  // refused.
  if (ec != std::errc() || end != exp.data() + exp.size() || !IsIdText(c.player) || !IsIdText(c.session))
    return std::nullopt;
  if (c.expires <= now) return std::nullopt;
  return c;
}

std::string TokenSigner::Tag(std::string_view value) const {
  // No player id holds ':', so the prefix keeps a tag from being the mac of a token Check accepts.
  return Mac(secret_, std::string("tag:") + std::string(value)).substr(0, 12);
}

std::string RandomHex(size_t bytes) {
  std::vector<unsigned char> buf(bytes);
  if (RAND_bytes(buf.data(), static_cast<int>(bytes)) != 1) throw std::runtime_error("no random bytes");
  return Hex(buf.data(), bytes);
}

std::string Sha256Hex(std::string_view text) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(text.data(), text.size(), md, &len, EVP_sha256(), nullptr);
  return Hex(md, len);
}

std::string ReadSecret(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::string secret;
  if (!in || !std::getline(in, secret)) throw std::runtime_error("cannot read the token secret " + file);
  while (!secret.empty() && (secret.back() == '\r' || secret.back() == ' ')) secret.pop_back();
  if (secret.size() < 16) throw std::runtime_error("the token secret in " + file + " is shorter than 16 bytes");
  return secret;
}

std::string LoadOrMakeSecret(const std::string& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) == 0) {
    // Any group or other permission bit refuses the file: 0640 & 077 leaves 040.
    if (st.st_mode & 077) throw std::runtime_error(file + " is readable by others: chmod 600 it");
    return ReadSecret(file);
  }
  const std::string secret = RandomHex(32);
  // O_EXCL fails if the file appeared since the stat, so two processes starting together do not
  // overwrite each other's secret.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return ReadSecret(file);  // another process made it first
  const std::string line = secret + "\n";
  // Synced before use: tokens signed with a secret lost in a crash would fail Check afterwards.
  const bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok) throw std::runtime_error("cannot write the token secret " + file);
  return secret;
}
