// The network layer: the libcurl web against a local server that answers well, badly, slowly or
// not at all; the simulated web's table; the game's request utility and its failure values.
#include "engine/web.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "engine/run_state.h"
#include "platform/curl_web.h"
#include "platform/sim_web.h"
#include "services/download_json.h"
#include "tests/web_test_server.h"

namespace {

using namespace std::chrono_literals;

// Runs Deliver as a frame loop would until the callback ran or `limit` passed.
std::optional<engine::WebAnswer> Fetch(engine::WebClient& web, const std::string& url,
                                       engine::WebKind kind = engine::WebKind::Text,
                                       std::chrono::milliseconds limit = 10s) {
  // Stays empty until Deliver runs the callback, so an empty result means that no callback came,
  // while a failed request still gives a value with its error or status. The default limit of 10 s
  // lies far above the 600 ms total of QuickLimits, so a request ends by itself before the loop
  // gives up.
  std::optional<engine::WebAnswer> got;
  web.Get(url, kind, [&got](engine::WebAnswer& a) { got = a; });
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!got && std::chrono::steady_clock::now() < end) {
    web.Deliver();
    std::this_thread::sleep_for(2ms);
  }
  return got;
}

// The server's cases, by path.
void Serve(const std::string& target, int fd, WebTestServer& server) {
  // Cases match without the query. With no '?' in the target, find gives npos and substr keeps the
  // whole string.
  const std::string path = target.substr(0, target.find('?'));
  if (path == "/ok") {
    WebTestServer::Send(fd, WebTestServer::Answer(200, "hello"));
  } else if (path == "/missing") {
    WebTestServer::Send(fd, WebTestServer::Answer(404, "no such page"));
  } else if (path == "/fail") {
    WebTestServer::Send(fd, WebTestServer::Answer(500, "<h1>Internal error</h1>"));
  } else if (path == "/echo") {
    WebTestServer::Send(fd, WebTestServer::Answer(200, target));
  } else if (path == "/bytes") {
    // The length is given because the bytes hold a NUL: built from the pointer alone, the string
    // would end after two bytes instead of seven.
    WebTestServer::Send(fd, WebTestServer::Answer(200, std::string("\xff\xfe\x00\xc3(ok", 7)));
  } else if (path == "/big") {
    // One body serves two cases: 1,500,000 bytes must be over the cap for text and under the cap
    // for images.
    WebTestServer::Send(fd, WebTestServer::Answer(200, std::string(1'500'000, 'x')));
  } else if (path == "/big-unsized") {
    // No length announced: the cap must hold while the bytes come.
    if (!WebTestServer::Send(fd, "HTTP/1.1 200 X\r\nConnection: close\r\n\r\n")) return;
    // At most 64 chunks of 64 KiB, 4 MiB in all. A client that gives up earlier makes Send fail,
    // which ends the case.
    const std::string chunk(64 * 1024, 'y');
    for (int i = 0; i < 64 && !server.stopping(); ++i)
      if (!WebTestServer::Send(fd, chunk)) return;
  } else if (path == "/short") {
    // Announces 100 bytes but sends 10, so the client can tell the body is incomplete only by
    // comparing it with the length.
    WebTestServer::Send(fd, "HTTP/1.1 200 X\r\nContent-Length: 100\r\nConnection: close\r\n\r\nonly ten b");
  } else if (path == "/slow") {
    // Holds the connection for about 3 s without sending a byte. The wait is cut into 10 ms steps
    // so that a stopping server is not held up by it.
    for (int i = 0; i < 300 && !server.stopping(); ++i) std::this_thread::sleep_for(10ms);
  } else if (path == "/trickle") {
    if (!WebTestServer::Send(fd, "HTTP/1.1 200 X\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n"))
      return;
    // A byte every 20 ms would take at least 20 s for the whole body. Data keeps coming, so only a
    // limit on the total time ends this one, not a limit on silence.
    for (int i = 0; i < 1000 && !server.stopping(); ++i) {
      if (!WebTestServer::Send(fd, "z")) return;
      std::this_thread::sleep_for(20ms);
    }
  } else if (path == "/loop") {
    WebTestServer::Send(fd, WebTestServer::Answer(302, "", "Location: /loop\r\n"));
  } else if (path == "/moved") {
    WebTestServer::Send(fd, WebTestServer::Answer(302, "", "Location: /ok\r\n"));
  } else if (path == "/to-file") {
    // The target is a local file: a client that followed any scheme would read it and report
    // success.
    WebTestServer::Send(fd, WebTestServer::Answer(302, "", "Location: file:///etc/hostname\r\n"));
  } else {
    WebTestServer::Send(fd, WebTestServer::Answer(404, ""));
  }
}

// Short time-outs keep the slow cases quick; the caps are the game's.
engine::WebLimits QuickLimits() {
  // The 600 ms total must stay below the 3 s of /slow and the 20 s of /trickle, or those cases
  // would no longer end as time-outs.
  engine::WebLimits l;
  l.connectTimeoutMs = 1000;
  l.totalTimeoutMs = 600;
  return l;
}

// The rows run one after another on the same web, so each also shows that the failure before it
// left the web usable.
TEST(CurlWeb, AnswersAndFailuresOfALocalServer) {
  WebTestServer server(Serve);
  CurlWeb web(QuickLimits());
  struct Case {
    const char* what;
    std::string url;
    engine::WebKind kind;
    bool ok;
    // 0 when no response head arrived (refused, timed out in silence), otherwise the status of the
    // last head. A transfer that breaks off in its body therefore fails with 200, and an
    // unfollowed redirect with 302.
    int status;
    std::string body;   // checked when ok
    std::string error;  // the start of the error, checked when not ok and not empty
  };
  // Nothing listens on this port, so the connection itself fails and the path does not matter.
  const std::string refused = "http://127.0.0.1:" + std::to_string(UnusedLoopbackPort()) + "/ok";
  const Case cases[] = {
      {"success", server.url("/ok"), engine::WebKind::Text, true, 200, "hello", ""},
      {"a missing page", server.url("/missing"), engine::WebKind::Text, false, 404, "", ""},
      {"a server error", server.url("/fail"), engine::WebKind::Text, false, 500, "", ""},
      {"refused", refused, engine::WebKind::Text, false, 0, "", "refused"},
      {"no answer in time", server.url("/slow"), engine::WebKind::Text, false, 0, "", "timed out"},
      {"a slow trickle", server.url("/trickle"), engine::WebKind::Text, false, 200, "", "timed out"},
      {"text over its cap", server.url("/big"), engine::WebKind::Text, false, 200, "", "too large"},
      {"an image under its cap", server.url("/big"), engine::WebKind::Image, true, 200,
       std::string(1'500'000, 'x'), ""},
      {"no length, over the cap", server.url("/big-unsized"), engine::WebKind::Text, false, 200, "",
       "too large"},
      {"cut short", server.url("/short"), engine::WebKind::Text, false, 200, "", "cut short"},
      {"a redirect loop", server.url("/loop"), engine::WebKind::Text, false, 302, "", "too many redirects"},
      {"a redirect", server.url("/moved"), engine::WebKind::Text, true, 200, "hello", ""},
      {"a redirect off the web", server.url("/to-file"), engine::WebKind::Text, false, 302, "", ""},
      {"bytes that are not UTF-8", server.url("/bytes"), engine::WebKind::Text, true, 200,
       std::string("\xff\xfe\x00\xc3(ok", 7), ""},
      {"a scheme other than http", "file:///etc/hostname", engine::WebKind::Text, false, 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto a = Fetch(web, c.url, c.kind);
    // Must be an ASSERT: the lines below read through the optional.
    ASSERT_TRUE(a.has_value()) << "no callback";
    EXPECT_EQ(a->ok(), c.ok) << a->error;
    EXPECT_EQ(a->status, c.status);
    if (c.ok) {
      EXPECT_EQ(a->body, c.body);
    } else {
      // A failure shows in one of two ways: an error text, or a status of 400 and up. The 404 of
      // /missing may come with an empty error, but a refused connection has status 0 and so needs
      // the text.
      EXPECT_FALSE(a->error.empty() && a->status < 400) << "a failure must say so";
      // With an error text the body must be empty, so the ten bytes of /short are not handed out
      // as if they were an answer. Error pages that come without such a text are not held to this.
      if (!a->error.empty()) {
        EXPECT_TRUE(a->body.empty());
      }
    }
    if (!c.error.empty()) {
      EXPECT_TRUE(a->error.starts_with(c.error)) << a->error;
    }
  }
  EXPECT_EQ(web.InFlight(), 0u);
}

TEST(CurlWeb, CallbacksRunOnlyInDeliverAndNeverWaitForTheNetwork) {
  WebTestServer server(Serve);
  engine::WebLimits limits = QuickLimits();
  limits.totalTimeoutMs = 10000;  // the slow ones stay in flight for the whole test
  CurlWeb web(limits);
  int called = 0;
  const auto before = std::chrono::steady_clock::now();
  for (int i = 0; i < 10; ++i)
    web.Get(server.url("/slow"), engine::WebKind::Text, [&](engine::WebAnswer&) { ++called; });
  web.Get(server.url("/ok"), engine::WebKind::Text, [&](engine::WebAnswer&) { ++called; });
  // Bounds the eleven Get calls together. The slow path alone takes 3 s to end, so a Get that
  // waited for its answer would go far over 100 ms.
  EXPECT_LT(std::chrono::steady_clock::now() - before, 100ms) << "asking waited for the network";
  EXPECT_EQ(web.InFlight(), 11u);
  // Long enough for /ok to finish in the background. A callback run from anywhere but Deliver
  // would have raised the count by now.
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(called, 0) << "a callback ran outside Deliver";
  std::chrono::steady_clock::duration longest{};
  for (int i = 0; i < 2000 && called == 0; ++i) {
    const auto frame = std::chrono::steady_clock::now();
    web.Deliver();
    // Keeps the worst single Deliver. The sleep is outside the measure, so only time a frame would
    // lose is counted.
    longest = std::max(longest, std::chrono::steady_clock::now() - frame);
    std::this_thread::sleep_for(2ms);
  }
  EXPECT_LT(longest, 50ms) << "a frame waited for the slow requests";
  EXPECT_EQ(called, 1);
  // The loop stops at the first callback, which belongs to /ok, and the ten slow requests remain.
  EXPECT_EQ(web.InFlight(), 10u);
}

TEST(CurlWeb, DroppedWithRequestsInFlightEndsThemWithoutCallingBack) {
  WebTestServer server(Serve);
  bool called = false;
  {
    // The inner block destroys the web while the server and the flag are still alive. Deliver is
    // not called in this test, so a callback could only come from the teardown.
    CurlWeb web(QuickLimits());
    for (int i = 0; i < 5; ++i)
      web.Get(server.url("/trickle"), engine::WebKind::Text, [&](engine::WebAnswer&) { called = true; });
    // Gives the transfers time to start, yet stays well under the 600 ms total, so they are still
    // running when the web goes.
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_FALSE(called);
}

// A POST carries its JSON body and its headers; a GET its headers; a header that would break the
// request's head is left out rather than sent.
TEST(CurlWeb, SendsAPostsBodyAndTheRequestsHeaders) {
  httplib::Server http;
  // Answers with six fields split by bars: method, content type, authorization, "evil" if X-Evil
  // arrived, the Injected header, body. A GET with only a token thus gives "GET||Bearer x|||", the
  // last three being empty.
  auto echo = [](const httplib::Request& q, httplib::Response& r) {
    r.set_content(q.method + "|" + q.get_header_value("Content-Type") + "|" +
                      q.get_header_value("Authorization") + "|" + (q.has_header("X-Evil") ? "evil" : "") +
                      "|" + q.get_header_value("Injected") + "|" + q.body,
                  "text/plain");
  };
  http.set_keep_alive_max_count(1);  // stop() does not wait for idle connections
  http.Post("/echo", echo);
  http.Get("/echo", echo);
  const int port = http.bind_to_any_port("127.0.0.1");
  // listen_after_bind blocks until stop(), so it gets a thread of its own. The port is already
  // known from the bind.
  std::thread serving([&] { http.listen_after_bind(); });
  CurlWeb web(QuickLimits());
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/echo";
  struct Case {
    const char* name;
    engine::WebRequest request;
    std::string echoed;
  };
  // No row sets a content type, so the application/json expected for a POST must come from the
  // web. In the last row a raw line break would turn "Injected: yes" into a header of its own; the
  // two empty fields before the body show that neither header arrived.
  const Case cases[] = {
      {"a POST with a token",
       {engine::WebMethod::Post,
        url,
        engine::WebKind::Text,
        {{"Authorization", "Bearer t0k"}},
        R"({"a":"ü"})"},
       "POST|application/json|Bearer t0k|||{\"a\":\"ü\"}"},
      {"a GET with a token",
       {engine::WebMethod::Get, url, engine::WebKind::Text, {{"Authorization", "Bearer x"}}, {}},
       "GET||Bearer x|||"},
      {"a header with a line break is left out",
       {engine::WebMethod::Post,
        url,
        engine::WebKind::Text,
        {{"X-Evil", "a\r\nInjected: yes"}, {"Authorization", "Bearer y"}},
        "{}"},
       "POST|application/json|Bearer y|||{}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<engine::WebAnswer> got;
    web.Send(c.request, [&got](engine::WebAnswer& a) { got = a; });
    for (int i = 0; i < 5000 && !got; ++i) {
      web.Deliver();
      std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(got->ok()) << got->error;
    EXPECT_EQ(got->body, c.echoed);
  }
  // The order matters: join returns only once stop() has made the listening call return.
  http.stop();
  serving.join();
}

// An HTTPS server with a certificate of its own making (openssl s_server): the web refuses it.
TEST(CurlWeb, RefusesACertificateNoAuthoritySigned) {
  const auto dir = std::filesystem::temp_directory_path() / ("pelmora-tls-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string key = (dir / "key.pem").string(), cert = (dir / "cert.pem").string();
  // -nodes leaves the key without a passphrase and -subj answers the questions about the subject,
  // so neither command stops to prompt.
  const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " +
                           key + " -out " + cert + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(make.c_str()), 0) << "openssl could not make a certificate";
  const int port = UnusedLoopbackPort();
  const pid_t pid = ::fork();
  // The child becomes the openssl server. execlp returns only on failure, and _exit then ends the
  // child at once, so it does not go on to run the tests a second time. -www makes the server
  // answer with a page, so an accepted certificate would show up as a success.
  if (pid == 0) {
    const std::string accept = "127.0.0.1:" + std::to_string(port);
    ::execlp("openssl", "openssl", "s_server", "-quiet", "-www", "-accept", accept.c_str(), "-cert",
             cert.c_str(), "-key", key.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  CurlWeb web(QuickLimits());
  std::optional<engine::WebAnswer> a;
  // The server needs a moment to listen: until then the connection is refused.
  for (int i = 0; i < 50; ++i) {
    a = Fetch(web, "https://127.0.0.1:" + std::to_string(port) + "/");
    // Any error but a refused connection ends the wait. "certificate refused" does not start with
    // "refused", so the expected answer passes this check.
    if (a && !a->error.starts_with("refused")) break;
    std::this_thread::sleep_for(100ms);
  }
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  // Cleaning up comes before the checks because a failing ASSERT leaves the test at once. The
  // child is reaped first, so nothing uses the directory any more.
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(a.has_value());
  EXPECT_FALSE(a->ok());
  EXPECT_TRUE(a->error.starts_with("certificate refused")) << a->error;
}

TEST(NormaliseUrl, EncodesWhatAUriMayNotHold) {
  // Non-ASCII text is encoded byte by byte as UTF-8, so one character becomes %E4%B8%96. A percent
  // sign that already starts an escape stays, while a bare one becomes %25: "50%25&u=50%" gives
  // "50%25&u=50%25". Separators such as ?, &, = and # are kept.
  const std::pair<std::string, std::string> cases[] = {
      {"http://h/p?log=a|b", "http://h/p?log=a%7Cb"},
      {"http://h/p?log=line one\nline two", "http://h/p?log=line%20one%0Aline%20two"},
      {"http://h/p?t=世", "http://h/p?t=%E4%B8%96"},
      {"http://h/p?t=50%25&u=50%", "http://h/p?t=50%25&u=50%25"},
      {"http://h/p?t=<\"x\">", "http://h/p?t=%3C%22x%22%3E"},
      {"http://h/a/b?c=d&e=f#g", "http://h/a/b?c=d&e=f#g"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(engine::NormaliseUrl(in), out) << in;
}

TEST(SimWeb, AnswersByTheLongestPrefixAndFailsTheRestAsOffline) {
  SimWebTable table;
  SimWeb web(table);
  table.Answer("http://s/", 200, "root");
  table.Answer("http://s/cfg/", 500, "broken");
  table.Offline("http://s/cfg/off");
  table.Answer("http://s/", 200, "root again");  // replaces the first rule
  const std::pair<std::string, std::string> cases[] = {
      {"http://s/x", "200 root again"},
      {"http://s/cfg/a", "500 broken"},
      {"http://s/cfg/off/b", "offline"},
      {"http://other/", "offline"},
  };
  for (const auto& [url, expected] : cases) {
    std::string got = "no callback";
    web.Get(url, engine::WebKind::Text, [&got](engine::WebAnswer& a) {
      got = a.error.starts_with("offline") ? "offline" : std::to_string(a.status) + " " + a.body;
    });
    EXPECT_EQ(got, "no callback") << "answered inside Get";
    web.Deliver();
    EXPECT_EQ(got, expected) << url;
  }
  // Addresses that failed as offline are recorded too. Taking the list also empties it, which is
  // why the check after the POST sees a single entry.
  EXPECT_EQ(table.TakeRequests().entries.size(), 4u);
  // A POST answers from the same table; only its address is recorded, never a header or the body.
  std::string got;
  web.Send({engine::WebMethod::Post,
            "http://s/cfg/a",
            engine::WebKind::Text,
            {{"Authorization", "Bearer t"}},
            "{}"},
           [&got](engine::WebAnswer& a) { got = std::to_string(a.status) + " " + a.body; });
  web.Deliver();
  EXPECT_EQ(got, "500 broken");
  const auto requests = table.TakeRequests().entries;
  EXPECT_EQ(requests, std::vector<std::string>{"http://s/cfg/a"});
}

// The request utility's failure values: "" for any failure, the error page included; a named
// download writes only a whole, successful answer.
TEST(DownloadJson, FailureValues) {
  // The run state and the web are registered through static calls that take pointers to these
  // locals, so both are set back to null before the test ends.
  engine::RunState run;
  engine::RunState::MakeCurrent(&run);
  SimWebTable table;
  SimWeb web(table);
  engine::WebClient::Install(&web);
  DownloadJson pump;
  table.Answer("http://s/ok", 200, "5");
  table.Answer("http://s/err", 500, "<h1>error</h1>");
  const auto file = std::filesystem::temp_directory_path() / ("pelmora-dl-" + std::to_string(::getpid()));
  { std::ofstream(file) << "old"; }
  // Collects the callbacks' texts in the order they run, which the checks expect to be the order
  // of asking. The "file:" and "none:" marks tell a callback that got "" from one that never ran.
  std::vector<std::string> got;
  DownloadJson::DownJson("http://s/ok", [&](const std::string& t) { got.push_back(t); });
  DownloadJson::DownJson("http://s/err", [&](const std::string& t) { got.push_back(t); });
  DownloadJson::DownJson("http://gone/", [&](const std::string& t) { got.push_back(t); });
  DownloadJson::DownJson(
      "http://s/err", [&](const std::string& t) { got.push_back("file:" + t); }, file.string());
  // The test does not call Deliver itself: one Update brings the answers to all four requests.
  pump.Update();
  EXPECT_EQ(got, (std::vector<std::string>{"5", "", "", "file:"}));
  std::ifstream in(file);
  std::string kept;
  in >> kept;
  EXPECT_EQ(kept, "old") << "an error page replaced the file";
  got.clear();
  DownloadJson::DownJson(
      "http://s/ok", [&](const std::string& t) { got.push_back(t); }, file.string());
  pump.Update();
  // With a file named, the callback gets "11" and not the body; the body "5" goes to the file.
  EXPECT_EQ(got, (std::vector<std::string>{"11"}));
  // A new stream, since the first one has already read the old content.
  std::ifstream again(file);
  again >> kept;
  EXPECT_EQ(kept, "5");
  std::filesystem::remove(file);

  // Without a web every request fails at the next update, never inside the call.
  engine::WebClient::Install(nullptr);
  got.clear();
  DownloadJson::DownJson("http://s/ok", [&](const std::string& t) { got.push_back("none:" + t); });
  // Even with no web to ask, the caller must not be called back before DownJson returns.
  EXPECT_TRUE(got.empty());
  pump.Update();
  EXPECT_EQ(got, (std::vector<std::string>{"none:"}));
  engine::RunState::MakeCurrent(nullptr);
}

}  // namespace
