#include "app/driver/driver_session.h"

DriverSession::DriverSession(DriverOptions options) : game_(std::move(options)) {}

Json DriverSession::Handle(const std::string& line) {
  std::string error;
  auto tokens = Tokenize(line, error);
  if (!tokens) return Refused(error);
  if (tokens->empty()) return Refused("empty command");
  const Token& name = tokens->front();
  if (name.quoted) return Refused("unknown command");
  const DriverCommand* command = commands_.Find(name.text);
  if (!command) return Refused("unknown command " + name.text);
  game_.MakeCurrent();
  try {
    Json answer = command->run(game_, Words(*tokens).subspan(1));
    // The game ended the app itself (its exit window): the session ends as at `quit`, after
    // this command's answer.
    if (game_.engine().quitRequested) game_.End();
    return answer;
  } catch (const std::exception& e) {
    return Refused(e.what());
  }
}
