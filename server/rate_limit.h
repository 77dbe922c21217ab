#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

// Requests a device (or, for what carries no device, an address) may make: a bucket of `burst`
// that fills again at `perSecond`. A request over the limit is answered 429 and nothing is stored.
class RateLimit {
 public:
  RateLimit(double perSecond, double burst) : perSecond_(perSecond), burst_(burst) {}
  bool Take(const std::string& key);

 private:
  struct Bucket {
    double tokens;
    std::chrono::steady_clock::time_point at;
  };
  double perSecond_, burst_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};
