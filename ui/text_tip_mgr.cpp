#include "ui/text_tip_mgr.h"

#include <algorithm>

#include "engine/engine.h"
#include "frame/app_param.h"
#include "frame/lang_text.h"
#include "toolkit/ui_component.h"
#include "toolkit/ui_package.h"
#include "toolkit/ui_root.h"
#include "toolkit/ui_text.h"

TextTipMgr::~TextTipMgr() {
  if (TipLabel_) TipLabel_->Dispose();
}

namespace {

// A tip is a line or two: a longer text is cut, with an ellipsis, before it reaches the layout.
constexpr size_t kMaxTipCharacters = 240;

// `text` cut after `limit` characters (UTF-8 code points) with "…" added; as it is when shorter.
std::string Shortened(std::string text, size_t limit) {
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // inside a character
    if (characters++ == limit) {
      text.resize(i);
      return text + "…";
    }
  }
  return text;
}

}  // namespace

void TextTipMgr::InitMgr() {
  TipLabel_ = toolkit::UiPackage::CreateObject("UtilsPkg", "TipText");
  if (!TipLabel_) {
    // Without its label the game goes on without tips: nobody answers TextTip.
    engine::Engine::Inst().log().Error("文本提示不可用：UtilsPkg 没有 TipText");
    return;
  }
  Listen(MsgID::TextTip, &TextTipMgr::OnTip);
  auto* com = dynamic_cast<toolkit::UiComponent*>(TipLabel_.get());
  TipTrans_ = com ? com->GetTransition("tran") : nullptr;
  TipLabel_->SetPivot(0.5f, 0.5f, true);
  baseHeight_ = TipLabel_->height();
  TipLabel_->SetVisible(false);
  TipLabel_->SetLayer(AppParam::TipTopLayer_);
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
  // The localised text, as SetMText and MTextFormat would show it, cut to a tip's length.
  if (auto* one = dynamic_cast<MsgString*>(msg)) {
    TipLabel_->SetText(Shortened(LangText::Localize(one->Str_), kMaxTipCharacters));
  } else if (auto* two = dynamic_cast<MsgString2*>(msg)) {
    TipLabel_->SetText(Shortened(LangText::Format(two->Str1_, two->Str2_), kMaxTipCharacters));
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
