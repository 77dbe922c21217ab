/*
 * Runs web requests on a worker thread and hands their answers back on the thread that calls
 * Deliver. Each request lives in one Transfer, whose ownership moves from Send through asked_ to
 * the worker's running list, then through ended_ to Deliver, which calls its callback and destroys
 * it. As just one side owns a Transfer at a time, its fields need no lock. The multi handle is
 * made before the worker starts and freed after it is joined; the other threads use it only to
 * wake the worker.
 */
#include "platform/curl_web.h"

#include <curl/curl.h>

#include <utility>

namespace {

// libcurl's global state is set up once for the process, before the first worker starts.
void InitCurlOnce() {
  // The static's initializer runs once even when several clients are made, as C++ guarantees for
  // local statics.
  static const bool done = [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    return true;
  }();
  (void)done;
}

// Gives the error text for a failed transfer. Where libcurl's own words are used, the detail from
// the error buffer is preferred, and the code's general text stands in when the buffer is empty.
std::string Describe(CURLcode code, const char* detail) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return "offline: the host is not known";
    case CURLE_COULDNT_CONNECT:
      return "refused: nothing answers at that address";
    case CURLE_OPERATION_TIMEDOUT:
      return "timed out";
    case CURLE_WRITE_ERROR:
    case CURLE_FILESIZE_EXCEEDED:
      return "too large";
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
      return "cut short";
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CONNECT_ERROR:
      return std::string("certificate refused: ") + (detail && *detail ? detail : curl_easy_strerror(code));
    case CURLE_TOO_MANY_REDIRECTS:
      return "too many redirects";
    case CURLE_UNSUPPORTED_PROTOCOL:
      return "not an http or https address";
    default:
      return std::string(detail && *detail ? detail : curl_easy_strerror(code));
  }
}

bool HasLineBreak(const std::string& s) {
  return s.find_first_of("\r\n") != std::string::npos;
}

}  // namespace

// Stays at one heap address from Send to Deliver, since libcurl holds pointers to it, to its error
// buffer and to the request body while the transfer runs.
struct CurlWeb::Transfer {
  engine::WebRequest request;
  Done done;
  curl_slist* headers = nullptr;
  engine::WebAnswer answer;
  size_t cap = 0;
  bool overflow = false;
  CURL* easy = nullptr;
  char detail[CURL_ERROR_SIZE] = {};

  // Called by libcurl for each piece of the body. With a cap of 1000 and 900 bytes held, 100 more
  // are taken, but 200 would make 1100 and end the transfer.
  static size_t Write(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    const size_t n = size * count;
    if (t->answer.body.size() + n > t->cap) {
      t->overflow = true;
      return 0;  // ends the transfer with CURLE_WRITE_ERROR
    }
    t->answer.body.append(data, n);
    return n;
  }
};

CurlWeb::CurlWeb(engine::WebLimits limits) : limits_(limits) {
  InitCurlOnce();
  multi_ = curl_multi_init();
  worker_ = std::thread([this] { Run(); });
}

// Requests not yet delivered are dropped without their callback being called. The wake-up spares
// the join a wait of up to a second in the poll.
CurlWeb::~CurlWeb() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  curl_multi_wakeup(static_cast<CURLM*>(multi_));
  worker_.join();
  curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void CurlWeb::Send(engine::WebRequest request, Done done) {
  auto t = std::make_unique<Transfer>();
  // The kind is read before the request is moved away on the next line.
  t->cap = request.kind == engine::WebKind::Image ? limits_.maxImageBytes : limits_.maxTextBytes;
  t->request = std::move(request);
  t->done = std::move(done);
  ++inFlight_;
  {
    std::lock_guard lock(mutex_);
    asked_.push_back(std::move(t));
  }
  curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

// Swaps the batch out under the lock and runs the callbacks after releasing it, so a callback may
// call Send. The count falls before each callback, which therefore no longer sees its own request
// in flight.
void CurlWeb::Deliver() {
  {
    std::lock_guard lock(mutex_);
    if (ended_.empty()) return;
    taking_.swap(ended_);
  }
  for (auto& t : taking_) {
    --inFlight_;
    if (t->done) t->done(t->answer);
  }
  taking_.clear();
}

void CurlWeb::Run() {
  auto* multi = static_cast<CURLM*>(multi_);
  std::vector<std::unique_ptr<Transfer>> starting, running;
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) break;
      starting.swap(asked_);
    }
    for (auto& t : starting) {
      CURL* easy = curl_easy_init();
      t->easy = easy;
      const engine::WebRequest& r = t->request;
      curl_easy_setopt(easy, CURLOPT_URL, r.url.c_str());
      if (r.method == engine::WebMethod::Post) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // The explicit length lets the body contain zero bytes; libcurl would otherwise measure it
        // as a C string.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r.body.c_str());
        t->headers = curl_slist_append(t->headers, "Content-Type: application/json");
      } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
      }
      for (const engine::WebHeader& h : r.headers) {
        // A line break would start a header of its own: such a header is left out.
        if (HasLineBreak(h.name) || HasLineBreak(h.value)) continue;
        t->headers = curl_slist_append(t->headers, (h.name + ": " + h.value).c_str());
      }
      if (t->headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headers);
      curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
      curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
      curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
      curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(limits_.maxRedirects));
      curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits_.connectTimeoutMs));
      curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(limits_.totalTimeoutMs));
      curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
      curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
      // Keeps libcurl from using signals for timeouts, which do not suit a process with several
      // threads.
      curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
      // Refuses a body whose announced length is over the cap before it is read; Write covers one
      // that announces none.
      curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->cap));
      curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::Write);
      curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
      curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->detail);
      curl_easy_setopt(easy, CURLOPT_PRIVATE, t.get());
      curl_easy_setopt(easy, CURLOPT_USERAGENT, "Pelmora");
      curl_multi_add_handle(multi, easy);
      running.push_back(std::move(t));
    }
    starting.clear();

    int still = 0;
    curl_multi_perform(multi, &still);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      CURL* easy = msg->easy_handle;
      Transfer* t = nullptr;
      curl_easy_getinfo(easy, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
      long status = 0;
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
      t->answer.status = static_cast<int>(status);
      // An HTTP status such as 404 still ends with CURLE_OK and keeps its body. Only a failed
      // transfer gets an error text, and its partial body is dropped.
      const CURLcode code = msg->data.result;
      if (code != CURLE_OK) {
        t->answer.error = t->overflow ? std::string("too large") : Describe(code, t->detail);
        t->answer.body.clear();
      }
      // Removing the handle invalidates msg, so the result and the status were copied out first.
      curl_multi_remove_handle(multi, easy);
      curl_easy_cleanup(easy);
      t->easy = nullptr;
      curl_slist_free_all(t->headers);
      t->headers = nullptr;
      // Once the Transfer is on ended_, Deliver may destroy it at any moment, so the worker frees
      // its libcurl parts first and does not touch t afterwards.
      for (auto it = running.begin(); it != running.end(); ++it) {
        if (it->get() == t) {
          std::lock_guard lock(mutex_);
          ended_.push_back(std::move(*it));
          running.erase(it);
          break;
        }
      }
    }
    // Sleeps until a socket is ready, a wake-up comes or a second has passed, also when no
    // transfer is running.
    curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
  }
  // Only running transfers hold libcurl handles at this point; those still in asked_ have not been
  // given one.
  for (auto& t : running) {
    curl_multi_remove_handle(multi, t->easy);
    curl_easy_cleanup(t->easy);
    curl_slist_free_all(t->headers);
  }
}
