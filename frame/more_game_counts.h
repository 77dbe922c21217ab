#pragma once

// What the cross-promotion tells the main menu: how many promoted apps the window can show and
// how many of them are installed. Set by the cross-promotion manager; they belong to the bound run.
struct MoreGameCounts {
  int eligible = 0;
  int installed = 0;

  static MoreGameCounts& Get();
};
