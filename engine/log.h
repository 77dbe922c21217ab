#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogType { Error, Assert, Warning, Log, Exception };

std::string_view LogTypeName(LogType type);  // "error", "assert", "warning", "log", "exception"

// The engine log. Every line goes to the listeners in subscription order, and to standard error
// while echo is on: warnings and errors always, routine lines (LogType::Log) only when verbose.
class Log {
 public:
  using Listener = std::function<void(LogType type, std::string_view message, std::string_view stackTrace)>;

  void Error(std::string_view message) { Write(LogType::Error, message); }
  void Warning(std::string_view message) { Write(LogType::Warning, message); }
  void Info(std::string_view message) { Write(LogType::Log, message); }
  void Write(LogType type, std::string_view message, std::string_view stackTrace = {});

  // Returns an id for Unsubscribe.
  int Subscribe(Listener listener);
  void Unsubscribe(int id);

  void SetEcho(bool echo) { echo_ = echo; }
  void SetVerbose(bool verbose) { verbose_ = verbose; }
  // Whether a line of `type` reaches standard error.
  bool Echoes(LogType type) const { return echo_ && (verbose_ || type != LogType::Log); }

 private:
  // Shared, so a line holds its listener while it runs without copying it: a listener may
  // unsubscribe itself, or subscribe another, from inside its call.
  struct Entry {
    int id;
    std::shared_ptr<const Listener> listener;
  };
  std::vector<Entry> listeners_;
  int nextId_ = 1;
  bool echo_ = true;
  bool verbose_ = false;
};

}  // namespace engine
