#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// What a request fetches: text (a page, a list, a log or API answer) or an image's bytes. The two
// have their own size caps.
enum class WebKind { Text, Image };

enum class WebMethod { Get, Post };

struct WebHeader {
  std::string name;
  std::string value;
};

// One request. A POST sends `body` as JSON ("Content-Type: application/json"); `headers` go with
// either method (an API's "Authorization"). The headers and the body are the caller's secrets as
// much as its data: a client never logs or records them, only the address.
struct WebRequest {
  WebMethod method = WebMethod::Get;
  std::string url;
  WebKind kind = WebKind::Text;
  std::vector<WebHeader> headers;
  std::string body;
};

// The bounds every request runs within.
struct WebLimits {
  int connectTimeoutMs = 5000;
  int totalTimeoutMs = 15000;
  size_t maxTextBytes = 1 << 20;
  size_t maxImageBytes = 2 << 20;
  int maxRedirects = 5;
};

// How a request ended. `status` is the HTTP status of the last answer (0 when none came); `error` is
// empty when a whole answer arrived, else says what went wrong (offline, refused, timed out, too
// large, cut short, a certificate that does not check out, too many redirects).
struct WebAnswer {
  int status = 0;
  std::string body;
  std::string error;
  // A whole answer with a success status.
  bool ok() const { return error.empty() && status >= 200 && status < 300; }
};

// The web as the game sees it: GETs and POSTs that run off the frame thread and whose answers come
// back on it. Deliver runs, on the frame thread, the callbacks of every request that ended since
// the last call; a callback never runs inside Send. A client dropped with requests in flight ends
// them without calling their callbacks.
class WebClient {
 public:
  using Done = std::function<void(WebAnswer& answer)>;
  virtual ~WebClient() = default;
  virtual void Send(WebRequest request, Done done) = 0;
  // A plain GET.
  void Get(std::string url, WebKind kind, Done done) {
    Send(WebRequest{WebMethod::Get, std::move(url), kind, {}, {}}, std::move(done));
  }
  virtual void Deliver() = 0;
  // Requests started whose callbacks have not run yet.
  virtual size_t InFlight() const = 0;

  // The client of the bound run (owned by the host); null when the game has no web.
  static WebClient* Inst();
  static void Install(WebClient* client);
};

// `url` as an absolute URI: blanks, control characters, bytes outside ASCII and the characters a
// URI may not hold ("<>\"\\^`{|}" and a "%" that starts no escape) are percent-encoded; everything
// else, escapes already made included, stays as it is.
std::string NormaliseUrl(std::string_view url);

// `text` with every byte but letters, digits, "-_.~" and those in `keep` percent-encoded: it stands
// in an address as one value, whatever it holds.
std::string PercentEncode(std::string_view text, std::string_view keep = {});

}  // namespace engine
