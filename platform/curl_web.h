#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/web.h"

// The web on libcurl. One worker thread runs every transfer (a multi handle); Send hands it the
// request, and the worker puts each ended request on a list that Deliver takes on the frame thread.
// The lock guards only the two lists and is never held while a callback or a transfer runs.
// Only http and https are spoken, redirects included; certificates and host names are checked
// against the system's authorities.
class CurlWeb final : public engine::WebClient {
 public:
  explicit CurlWeb(engine::WebLimits limits = {});
  ~CurlWeb() override;
  CurlWeb(const CurlWeb&) = delete;
  CurlWeb& operator=(const CurlWeb&) = delete;

  void Send(engine::WebRequest request, Done done) override;
  void Deliver() override;
  size_t InFlight() const override { return inFlight_; }

 private:
  struct Transfer;
  void Run();

  engine::WebLimits limits_;
  size_t inFlight_ = 0;  // frame thread only
  void* multi_ = nullptr;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Transfer>> asked_;   // guarded: waiting for the worker
  std::vector<std::unique_ptr<Transfer>> ended_;   // guarded: waiting for Deliver
  std::vector<std::unique_ptr<Transfer>> taking_;  // frame thread: the batch Deliver runs
  bool stopping_ = false;                          // guarded
  std::thread worker_;
};
