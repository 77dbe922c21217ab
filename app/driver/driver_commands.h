#pragma once

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "app/driver/command_line.h"
#include "app/driver/driver_context.h"

// The words of a command after its name.
using Words = std::span<const Token>;

// Why a command's words are refused.
struct Refusal {
  std::string error;
};

// What a command's parser gives: its checked arguments, or the refusal.
template <class Args>
struct Parsed {
  Parsed(Args args) : args(std::move(args)) {}
  Parsed(Refusal refusal) : error(std::move(refusal.error)) {}
  std::optional<Args> args;
  std::string error;
};

// The answers every command shares.
Json Ok();
Json Refused(std::string_view error);
// A number as JSON: whole values print without a fraction.
Json Number(double v);

// One row of the command table: a command's name and what runs it.
struct DriverCommand {
  std::string name;
  std::function<Json(DriverContext&, Words)> run;
};

// A row from a command's two halves. `parse` checks the words and turns them into the command's
// arguments without touching the game, so a refused command changes nothing; `answer` acts on the
// game and builds the answer (it may still refuse what depends on the game's state).
template <class Parse, class Answer>
DriverCommand Command(std::string name, Parse parse, Answer answer) {
  return {std::move(name), [parse, answer](DriverContext& game, Words words) -> Json {
            auto parsed = parse(words);
            if (!parsed.args) return Refused(parsed.error);
            return answer(game, *parsed.args);
          }};
}

// A row of a command without arguments: anything after the name is refused.
DriverCommand PlainCommand(std::string name, std::function<Json(DriverContext&)> answer);

// The driver's commands by name. Each group of commands adds its rows.
class DriverCommandTable {
 public:
  // A second row of one name is a programming error.
  void Add(DriverCommand command);
  const DriverCommand* Find(std::string_view name) const;

 private:
  std::map<std::string, DriverCommand, std::less<>> rows_;
};

// Time and life cycle: frames, wait, clock, lifecycle, relaunch, quit.
void AddTimeCommands(DriverCommandTable& table);
// Messages and state: send, store, app, played.
void AddStateCommands(DriverCommandTable& table);
// Screen and touch: windows, ui, tap, down, move, up, key, text, screenshot.
void AddScreenCommands(DriverCommandTable& table);
// The open game board: drag, level, tool.
void AddBoardCommands(DriverCommandTable& table);
// The simulated advert networks: ads.
void AddAdsCommands(DriverCommandTable& table);

// The simulated web and device: web, apps.
void AddWebCommands(DriverCommandTable& table);

// The leaderboard data: phb.
void AddPhbCommands(DriverCommandTable& table);

// Every command of the driver.
DriverCommandTable DriverCommands();
