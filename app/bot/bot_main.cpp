// pelmora-bot: plays levels on the game's headless board and reports how winnable they are.
#include <unistd.h>

#include <iostream>

#include "app/bot/bot_options.h"
#include "app/bot/bot_run.h"

int main(int argc, char** argv) {
  std::string error;
  auto options = ParseBotOptions(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    if (error.empty()) {
      std::cout << BotUsage();
      return 0;
    }
    std::cerr << "pelmora-bot: " << error << '\n' << BotUsage();
    return 2;
  }
  if (options->assets.empty()) options->assets = PELMORA_ASSETS_DIR;
  return RunBot(*options, std::cout, std::cerr, isatty(STDERR_FILENO) != 0);
}
