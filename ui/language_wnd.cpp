/*
 * Fills the list of languages and passes a tap on to LangMgr; ChangeLge then redraws the items so
 * that the selection moves. A list index stands for the same language in LgeNames, Languages and
 * CurLgeIndex, so their order must agree.
 */
#include "ui/language_wnd.h"

#include "frame/lang_mgr.h"
#include "toolkit/ui_list.h"

using namespace toolkit;

bool LanguageWnd::OnOpen() {
  auto* list = View_->RequireChildAs<UiList>("list");
  list->itemRenderer = [](int index, UiObject* item) {
    item->SetText(LangMgr::LgeNames()[static_cast<size_t>(index)]);
    if (auto* button = dynamic_cast<UiButton*>(item)) button->SetSelected(index == LangMgr::CurLgeIndex());
  };
  list->onClickItem.Add([list](EventContext& e) {
    const int index = list->IndexOf(e.initiator);
    // An initiator that is not an item of the list gives a negative index and is ignored.
    if (index >= 0) LangMgr::SetLanguage(LangMgr::Languages()[static_cast<size_t>(index)].key);
  });
  list->SetNumItems(static_cast<int>(LangMgr::Languages().size()));
  UnblockInput();
  return WndBase::OnOpen();
}

void LanguageWnd::ChangeLge() {
  SetTitle("语言！");
  // The selection follows the choice.
  if (auto* list = View_->GetChildAs<UiList>("list")) list->RefreshVirtualList();
}
