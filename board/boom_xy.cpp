#include "board/boom_xy.h"

#include "board/boom.h"
#include "board/dadad_base.h"
#include "board/lv_data.h"
#include "board/ui_box.h"

bool BoomXY::InNode(int cell) const {
  for (const auto& [c, kind] : Node_)
    if (c == cell) return true;
  return false;
}

void BoomXY::Clear() {
  for (auto [i, box] : Dadad_->Boxs_) box->ShowBackground(false);
  BBS_.clear();
  Node_.clear();
  Datas_.clear();
  Removes_.clear();
}

void BoomXY::TouchMove(const std::vector<int>& crr) {
  Clear();
  for (int i : crr) {
    auto dot = Dadad_->Colors_.find(i);
    if (dot == Dadad_->Colors_.end()) continue;
    if (dot->second->Blast_ != 0) BBS_.push_back(dot->second->Blast_);
    Datas_.insert(i);
  }
  if (BBS_.empty() || crr.empty()) return;
  const int last = crr.back();
  // The blast always runs through the path's last dot, wherever the marks lie in the path.
  if (BBS_.size() == 1) {
    if (BBS_[0] == 1) {
      BoomX(last);
      Node_.emplace_back(last, 1);
    } else {
      BoomY(last);
      Node_.emplace_back(last, 2);
    }
  } else {
    Node_.emplace_back(last, 3);
    BoomX(last);
    BoomY(last);
  }
  for (int i : Removes_)
    if (auto box = Dadad_->Boxs_.find(i); box != Dadad_->Boxs_.end()) box->second->ShowBackground(true);
}

void BoomXY::BoomX(int cell) {
  const LvData* lv = Dadad_->LvData_();
  const int row = cell / lv->X_;
  for (int c = 0; c < lv->X_; ++c) Add(row * lv->X_ + c);
}

void BoomXY::BoomY(int cell) {
  const LvData* lv = Dadad_->LvData_();
  const int col = cell % lv->X_;
  for (int r = 0; r < lv->Y_; ++r) Add(r * lv->X_ + col);
}

void BoomXY::Add(int cell) {
  const LvData* lv = Dadad_->LvData_();
  int color = 0;
  const BOX_TYPE type = lv->GetData(cell, color);
  if (Removes_.count(cell) || type == BOX_TYPE::NONE || color > 6) return;  // holes and pieces stay
  Removes_.insert(cell);
  auto dot = Dadad_->Colors_.find(cell);
  if (InNode(cell) || Datas_.count(cell) || dot == Dadad_->Colors_.end()) return;
  // A marked dot in the line fires its own blast.
  const int mark = dot->second->Blast_;
  if (mark == 1)
    BoomX(cell);
  else if (mark == 2)
    BoomY(cell);
  if (mark != 0 && !InNode(cell)) Node_.emplace_back(cell, mark);
}

void BoomXY::Fire(const std::vector<std::pair<int, int>>& node) {
  const LvData* lv = Dadad_->LvData_();
  std::vector<int> line;
  for (const auto& [cell, kind] : node) {
    if (!Dadad_->Boxs_.count(cell)) continue;
    line.clear();
    const int row = cell / lv->X_, col = cell % lv->X_;
    if (kind == 2 || kind == 3)
      for (int r = 0; r < lv->Y_; ++r) line.push_back(r * lv->X_ + col);
    if (kind == 1 || kind == 3)
      for (int c = 0; c < lv->X_; ++c) line.push_back(row * lv->X_ + c);
    // The row and column effects play here with the board effects.
    Dadad_->BoomMgr_->OnlyBoom(line);
  }
}

bool BoomXY::TouchBoom(const std::vector<int>& crr) {
  TouchMove(crr);
  const std::vector<std::pair<int, int>> node = Node_;
  Fire(node);
  Clear();
  return !node.empty();
}

bool BoomXY::OtherBoom(const std::vector<std::pair<int, int>>& arr) {
  Fire(arr);
  Clear();
  return !arr.empty();
}
