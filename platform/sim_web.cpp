/*
 * Picks the answer from the prefix rules at Send and holds it until Deliver, so a rule changed in
 * between doesn't alter it.
 */
#include "platform/sim_web.h"

void SimWebTable::Set(Rule rule) {
  for (Rule& r : rules_) {
    if (r.prefix == rule.prefix) {
      r = std::move(rule);
      return;
    }
  }
  rules_.push_back(std::move(rule));
}

void SimWebTable::Answer(std::string prefix, int status, std::string body) {
  Set({std::move(prefix), status, std::move(body), false});
}

void SimWebTable::Offline(std::string prefix) {
  Set({std::move(prefix), 0, {}, true});
}

engine::WebAnswer SimWebTable::Ask(std::string url, engine::WebKind kind) {
  const Rule* best = nullptr;
  for (const Rule& r : rules_) {
    // Set keeps prefixes unique, so two matches can't tie in length; an empty prefix matches every
    // address but loses to a longer match.
    if (url.starts_with(r.prefix) && (!best || r.prefix.size() > best->prefix.size())) best = &r;
  }
  engine::WebAnswer answer;
  if (!best || best->offline) {
    answer.error = "offline: the host is not known";
  } else {
    // The same cap as the real web's.
    const engine::WebLimits limits;
    const size_t cap = kind == engine::WebKind::Image ? limits.maxImageBytes : limits.maxTextBytes;
    answer.status = best->status;
    // A body of exactly `cap` bytes passes; a larger one keeps its status beside the error.
    if (best->body.size() > cap) {
      answer.error = "too large";
    } else {
      answer.body = best->body;
    }
  }
  requests_.Add(std::move(url));
  return answer;
}

void SimWeb::Send(engine::WebRequest request, Done done) {
  pending_.push_back({table_.Ask(std::move(request.url), request.kind), std::move(done)});
}

void SimWeb::Deliver() {
  if (pending_.empty()) return;
  // Swapping first lets a callback call Send: the new request waits in pending_ for the next
  // Deliver, leaving the looped vector untouched.
  delivering_.swap(pending_);
  for (Pending& p : delivering_) {
    if (p.done) p.done(p.answer);
  }
  delivering_.clear();
}
