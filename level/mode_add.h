#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "toolkit/ui_component.h"

class Mode;

// A row of up to five goal items, drawn in the "_Collect" child of `target`: the goal row of the
// HUD, of the goal intro panel and of the quit confirmation. Each item shows what the level asks
// for (a colour, a floor layer, stars, ice, bombs) and "have/need". The parts belong to the view of
// `target` and live as long as it does.
class ModeAdd {
 public:
  explicit ModeAdd(toolkit::UiComponent* target);
  virtual ~ModeAdd() = default;

  virtual void InitUI() {}
  // Items 0 to count - 1 greyed or not.
  void SetGray(int count, bool grey);
  // The item's text: "have/need", have capped at need.
  virtual void SetText(toolkit::UiComponent* item, int have, int need);
  // Shows `count` items (1 to 5), filled for the goal `keys` of the current level.
  void SetNumber(int count, const std::vector<int>& keys);
  // One item greyed or not; an item that comes alive bounces.
  void SetGray_(int index, bool grey);

  toolkit::UiComponent* Item(int index) const;
  toolkit::UiComponent* Target() const { return Target_; }
  const std::vector<int>& Keys() const { return Keys_; }

 protected:
  void SetInfo(int index, toolkit::UiComponent* item);

  std::vector<int> Keys_;
  toolkit::UiComponent* Target_;
  toolkit::UiComponent* Collects_;
  toolkit::Controller* NumCtrl_;
  std::array<toolkit::UiComponent*, 5> Items_{};
};

// The goal intro panel ("_Target"): it comes in ("t1"), each goal item flies from it to the same
// item of the HUD's row, which comes alive when it lands, and after the last landing the panel
// leaves ("t2") and the intro's callback runs.
class ModeAdd2 final : public ModeAdd {
 public:
  explicit ModeAdd2(toolkit::UiComponent* target);
  ~ModeAdd2() override;

  void InitUI() override;
  // Runs the intro toward the goal row of `hud`; `callback` runs at its end. A second Play, or the
  // destruction of this row, drops what the previous intro still had to do.
  void Play(Mode* hud, std::function<void()> callback);
  // Drops the running intro without its callback: the level it introduced is gone.
  void Stop();
  void Tween(int index, Mode* hud);
  void Cbv(int index);
  // The panel's item hidden and the HUD's item alive.
  void SetVisible(int index, Mode* hud);

  bool playing() const { return static_cast<bool>(Cbv_); }

 private:
  toolkit::Transition* TranA_ = nullptr;
  toolkit::Transition* TranB_ = nullptr;
  std::function<void()> Cbv_;
  // Replaced at every Play: the scheduled flights and landings of an older intro see theirs gone.
  std::shared_ptr<int> Run_;
};

// The goal row of the quit confirmation: the counts in red, have not capped, and a lock on the
// goals not reached yet.
class ModeAdd3 final : public ModeAdd {
 public:
  using ModeAdd::ModeAdd;
  void SetText(toolkit::UiComponent* item, int have, int need) override;
};
