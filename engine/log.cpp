/*
 * Writes each line to standard error when Echoes allows it, then calls the listeners one after
 * another before Write returns, so a slow listener holds up whoever logged.
 */
#include "engine/log.h"

#include <algorithm>
#include <cstdio>

namespace engine {

std::string_view LogTypeName(LogType type) {
  switch (type) {
    case LogType::Error:
      return "error";
    case LogType::Assert:
      return "assert";
    case LogType::Warning:
      return "warning";
    case LogType::Log:
      return "log";
    case LogType::Exception:
      return "exception";
  }
  return "log";
}

void Log::Write(LogType type, std::string_view message, std::string_view stackTrace) {
  if (Echoes(type)) {
    // A string_view need not end in a null, so each one is printed with its length, which printf
    // takes as an int.
    std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(LogTypeName(type).size()),
                 LogTypeName(type).data(), static_cast<int>(message.size()), message.data());
  }
  // A listener may subscribe another while it runs; walk by index over the list as it grows.
  for (size_t i = 0; i < listeners_.size(); ++i) {
    // Holds its own share: a Subscribe inside the call may reallocate listeners_, and a reference
    // into it would dangle.
    const std::shared_ptr<const Listener> listener = listeners_[i].listener;
    (*listener)(type, message, stackTrace);
  }
}

int Log::Subscribe(Listener listener) {
  listeners_.push_back({nextId_, std::make_shared<const Listener>(std::move(listener))});
  return nextId_++;
}

void Log::Unsubscribe(int id) {
  std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
}

}  // namespace engine
