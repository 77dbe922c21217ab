/*
 * Builds the JSON answers that commands share and the table that maps a command's name to the
 * function running it, filled anew by each call of DriverCommands.
 */
#include "app/driver/driver_commands.h"

#include <cmath>
#include <stdexcept>

Json Ok() {
  return Json{{"ok", true}};
}

Json Refused(std::string_view error) {
  Json j;
  j["ok"] = false;
  j["error"] = error;
  return j;
}

Json Number(double v) {
  // Below 9e15 a double holds whole numbers exactly and fits int64_t: 32.0 prints as 32, 0.5 stays
  // 0.5.
  if (std::floor(v) == v && std::fabs(v) < 9e15) return static_cast<int64_t>(v);
  return v;
}

DriverCommand PlainCommand(std::string name, std::function<Json(DriverContext&)> answer) {
  // Built before `name` is moved into the row.
  const std::string refusal = name + " takes no argument";
  return {std::move(name), [refusal, answer = std::move(answer)](DriverContext& game, Words words) {
            return words.empty() ? answer(game) : Refused(refusal);
          }};
}

void DriverCommandTable::Add(DriverCommand command) {
  // A copy, because the error needs the name after `command` is moved away.
  const std::string name = command.name;
  if (!rows_.emplace(name, std::move(command)).second)
    throw std::logic_error("the driver command " + name + " is in the table twice");
}

// Null for an unknown name; otherwise it points into the table and must not outlive it.
const DriverCommand* DriverCommandTable::Find(std::string_view name) const {
  auto it = rows_.find(name);
  return it == rows_.end() ? nullptr : &it->second;
}

DriverCommandTable DriverCommands() {
  DriverCommandTable table;
  AddTimeCommands(table);
  AddStateCommands(table);
  AddScreenCommands(table);
  AddBoardCommands(table);
  AddAdsCommands(table);
  AddWebCommands(table);
  AddPhbCommands(table);
  return table;
}
