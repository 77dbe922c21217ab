#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/web.h"
#include "platform/recording.h"

// The table a simulated web answers from, kept by its host across the game's relaunches: a request
// (GET or POST alike) whose address starts with a rule's prefix gets that rule's status and body (the longest
// matching prefix wins; a prefix set again replaces its rule); an address no rule matches, or a rule set
// offline, fails as a network error. Every address asked is recorded, never a header or a body.
class SimWebTable {
 public:
  void Answer(std::string prefix, int status, std::string body);
  void Offline(std::string prefix);
  // The answer `url` gets (recorded as asked).
  engine::WebAnswer Ask(std::string url, engine::WebKind kind);
  Recording<std::string>::Taken TakeRequests() { return requests_.Take(); }
  // Records an address asked of another web (the driver's live one), for TakeRequests.
  void Record(std::string url) { requests_.Add(std::move(url)); }

 private:
  struct Rule {
    std::string prefix;
    int status = 0;
    std::string body;
    bool offline = false;
  };
  void Set(Rule rule);

  std::vector<Rule> rules_;
  Recording<std::string> requests_;
};

// Another web whose addresses asked are recorded in a table (which outlives it).
class RecordedWeb final : public engine::WebClient {
 public:
  RecordedWeb(std::unique_ptr<engine::WebClient> inner, SimWebTable& table)
      : inner_(std::move(inner)), table_(table) {}
  void Send(engine::WebRequest request, Done done) override {
    table_.Record(request.url);
    inner_->Send(std::move(request), std::move(done));
  }
  void Deliver() override { inner_->Deliver(); }
  size_t InFlight() const override { return inner_->InFlight(); }

 private:
  std::unique_ptr<engine::WebClient> inner_;
  SimWebTable& table_;
};

// A web that answers from a table. Answers reach their callbacks at the next Deliver, in the order
// asked, so that a session replays byte for byte.
class SimWeb final : public engine::WebClient {
 public:
  explicit SimWeb(SimWebTable& table) : table_(table) {}  // the table outlives the web

  void Send(engine::WebRequest request, Done done) override;
  void Deliver() override;
  size_t InFlight() const override { return pending_.size() + delivering_.size(); }

 private:
  struct Pending {
    engine::WebAnswer answer;
    Done done;
  };

  SimWebTable& table_;
  std::vector<Pending> pending_, delivering_;
};
