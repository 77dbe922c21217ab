#include "ui/text_tip_mgr.h"

#include <algorithm>

#include "toolkit/ui_component.h"
#include "toolkit/ui_package.h"
#include "toolkit/ui_root.h"
#include "toolkit/ui_text.h"
#include "ui/mtext.h"

TextTipMgr::~TextTipMgr() {
  if (TipLabel_) TipLabel_->Dispose();
}

void TextTipMgr::InitMgr() {
  Listen(MsgID::TextTip, &TextTipMgr::OnTip);
  TipLabel_ = toolkit::UiPackage::CreateObject("UtilsPkg", "TipText");
  if (!TipLabel_) throw std::logic_error("the package UtilsPkg has no TipText");
  auto* com = dynamic_cast<toolkit::UiComponent*>(TipLabel_.get());
  TipTrans_ = com ? com->GetTransition("tran") : nullptr;
  TipLabel_->SetPivot(0.5f, 0.5f, true);
  baseHeight_ = TipLabel_->height();
  TipLabel_->SetVisible(false);
  if (toolkit::UiRoot* root = toolkit::UiRoot::Inst()) root->AddChild(TipLabel_);
  GameCoreMgr::InitMgr();
}

void TextTipMgr::FitToText() {
  // A long tip (or a translation that wraps) gets a taller pill instead of spilling out of it.
  auto* com = dynamic_cast<toolkit::UiComponent*>(TipLabel_.get());
  auto* title = com ? com->GetChildAs<toolkit::UiText>("title") : nullptr;
  if (!title) return;
  const float height = std::max(baseHeight_, title->textSize().height + 28);
  for (const auto& child : com->children()) child->SetSize(child->width(), height);
  com->SetSize(com->width(), height);
}

IMsgResult* TextTipMgr::OnTip(IMsg* msg) {
  if (auto* one = dynamic_cast<MsgString*>(msg)) {
    SetMText(TipLabel_.get(), one->Str_);
  } else if (auto* two = dynamic_cast<MsgString2*>(msg)) {
    MTextFormat(TipLabel_.get(), two->Str1_, two->Str2_);
  }
  FitToText();
  // Centred on the root and above the windows; the tip's animation moves it from there.
  if (toolkit::UiRoot* root = toolkit::UiRoot::Inst()) {
    TipLabel_->SetXY(root->width() / 2, root->height() / 2);
    root->SetChildIndex(TipLabel_.get(), root->numChildren() - 1);
  }
  TipLabel_->SetVisible(true);
  if (TipTrans_) TipTrans_->Play();
  return nullptr;
}
