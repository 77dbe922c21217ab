#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/game_object.h"

struct PrefInt {
  std::string Key_;
  int64_t Value_ = 0;  // GetInt reads it within the 32-bit range
  bool dirty = false;  // listed in the dirty list
};

struct PrefStr {
  std::string Key_;
  std::string Value_;
  bool dirty = false;
};

// The cached front end of the engine's persistent store. Reads after the first come from memory;
// writes go to memory at once and reach the store in one batch at most about once per second.
// Besides the one-second flush, the component flushes when the app is paused, loses focus or
// quits, so a phone that kills a paused app loses nothing.
class PlayerPrefsMgr final : public engine::Component {
 public:
  static constexpr float SaveInterval = 1.0f;

  ~PlayerPrefsMgr() override;

  // The fallback of the first read is cached like a stored value: later reads return it until
  // the key is set, whatever default they pass.
  static int GetInt(std::string_view key, int defaultValue = 0);
  static void SetInt(std::string_view key, int value, bool saveNow = false);
  // A stored count that the game adds to (launches, failures, tools): read as 0 to CountMax_, so
  // that a damaged or edited store can neither make it negative nor let an addition overflow.
  static constexpr int CountMax_ = 1'000'000'000;
  static int GetCount(std::string_view key, int defaultValue = 0);
  // The same integers whole, for values beyond the 32-bit range (time stamps after 2038).
  static int64_t GetInt64(std::string_view key, int64_t defaultValue);
  static void SetInt64(std::string_view key, int64_t value, bool saveNow = false);
  // Empty text when the key is absent. The reference stays valid for the run.
  static const std::string& GetString(std::string_view key);
  static void SetString(std::string_view key, std::string_view value, bool saveNow = false);

  // Sets a value a kill must never lose or give back (coins, lives, tools) and writes every changed
  // value to the store at once.
  static void SetIntNow(std::string_view key, int value) {
    SetInt(key, value);
    Flush();
  }

  // Writes every changed value to the persistent store now, in one transaction. When the store
  // refuses, the values stay changed in memory and the next flush tries them again. Within a
  // Payment it waits for the payment's end.
  static void Flush();

  // A purchase: the price and the goods it buys reach the store in one transaction as it ends, so
  // that a kill between the two (each written "now" by its own manager) can neither take the coins
  // without the goods nor give the goods without the coins. Payments may nest; the outermost one
  // writes.
  class Payment {
   public:
    Payment() { ++Prefs().PaymentDepth_; }
    ~Payment() {
      if (--Prefs().PaymentDepth_ == 0) Flush();
    }
    Payment(const Payment&) = delete;
    Payment& operator=(const Payment&) = delete;
  };

  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool hasFocus) override;
  void OnApplicationQuit() override;

 private:
  struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  template <class Entry>
  using Cache = std::unordered_map<std::string, Entry, StringHash, std::equal_to<>>;

  // The bound run's cache: every value read or written, and the ones not yet flushed.
  struct Cached {
    Cache<PrefInt> IntCache_;
    Cache<PrefStr> StrCache_;
    std::vector<PrefInt*> DirtyInts_;
    std::vector<PrefStr*> DirtyStrs_;
    float SaveCountdown_ = SaveInterval;
    bool WriteFailing_ = false;  // the last flush failed (and said so in the log)
    int PaymentDepth_ = 0;       // the Payments open: flushes wait for the last to end
  };
  static Cached& Prefs();
};
