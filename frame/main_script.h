#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "frame/mgr_root.h"

// Owns the manager registry; adds the clock and the store components to the main object first.
class AppRoot {
 public:
  void Init(engine::GameObject& main, ManagerTable table);
  MgrRoot* mgrRoot() const { return MgrRoot_.get(); }

 private:
  std::unique_ptr<MgrRoot> MgrRoot_;
};

// The component on the scene's main object that starts the game when the object wakes.
class MainScript final : public engine::Component {
 public:
  explicit MainScript(ManagerTable table) : table_(std::move(table)) {}
  ~MainScript() override;

  // The main script of the bound run, and the orientation its screen was set up for.
  static MainScript* iinst();
  static engine::Orientation& CurrentOrient_();

  void Awake() override;
  void OnMessage(std::string_view method, std::string_view arg) override;

  // The platform hands over the screen: width, height and top inset in pixels.
  void GameMain(const std::vector<int>& value);
  static void SetScreen(const std::vector<int>& value);
  static void SetRotateScreen();

  AppRoot& root() { return Root_; }

 private:
  ManagerTable table_;
  AppRoot Root_;
};
