/*
 * Turns a textual path into a live UI object by walking the tree one name at a time, each step
 * starting from the object the previous one found. A first name after a single slash is looked up
 * among the open windows before the root's children; the later steps go through the component
 * tree. `error` is written only on failure, so a caller tells success by the returned pointer.
 */
#include "app/driver/ui_path.h"

#include <cstdint>

#include "app/driver/command_line.h"
#include "toolkit/ui_list.h"
#include "toolkit/ui_root.h"
#include "ui/wnd_mgr.h"

namespace {

// The view of the open window called `name` (its window name), the last one when several are.
toolkit::UiObject* OpenWindowView(std::string_view name) {
  // Each match overwrites the one before, and a window without a view is passed over, so it never
  // replaces a match that has one.
  toolkit::UiObject* found = nullptr;
  if (WndMgr::Inst())
    for (WndBase* w : WndMgr::Inst()->Wnds())
      if (w->WndName_() == name && w->GetView()) found = w->GetView();
  return found;
}

}  // namespace

toolkit::UiObject* ResolveUiPath(const std::string& path, std::string& error) {
  toolkit::UiRoot* root = toolkit::UiRoot::Inst();
  if (!root) {
    error = "no UI";
    return nullptr;
  }
  if (path.empty() || path[0] != '/') {
    error = "a path starts with /";
    return nullptr;
  }
  toolkit::UiObject* current = root;
  size_t i = 1;
  bool first = true;
  while (i < path.size()) {
    bool anyDepth = false;
    if (path[i] == '/') {
      anyDepth = true;
      ++i;
    }
    size_t end = path.find('/', i);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(i, end - i);
    // Steps past the slash. In "/Main/ok" the first name ends at 5 and the next starts at 6; after
    // "ok" `i` is 9, beyond the size of 8, which ends the loop. A lone "/" never enters it and
    // yields the root.
    i = end + 1;
    if (part.empty()) {
      if (i >= path.size() && !anyDepth) break;
      error = "empty name in the path";
      return nullptr;
    }
    if (first && !anyDepth) {
      // The first name is a window of the window manager's open list, by its window name.
      first = false;
      toolkit::UiObject* found = OpenWindowView(part);
      if (!found) found = root->GetChild(part);  // objects under the root outside every window
      if (!found) {
        error = "no window " + part;
        return nullptr;
      }
      current = found;
      continue;
    }
    first = false;
    auto* com = dynamic_cast<toolkit::UiComponent*>(current);
    if (!com) {
      error = part + ": " + current->name + " has no children";
      return nullptr;
    }
    // A first name such as "/[0]" never gets here: it was taken as a window's name above. "[]" is
    // too short and counts as an ordinary name.
    if (part.size() > 2 && part.front() == '[' && part.back() == ']') {
      // The value is held against 0 and INT32_MAX before it is narrowed to int; a number outside
      // them, or text that is no number, ends as "no item".
      auto k = ParseInt(std::string_view(part).substr(1, part.size() - 2));
      auto* list = dynamic_cast<toolkit::UiList*>(com);
      toolkit::UiObject* item = nullptr;
      if (k && *k >= 0 && *k <= INT32_MAX)
        item = list ? list->GetItem(static_cast<int>(*k)) : com->GetChildAt(static_cast<int>(*k));
      if (!item) {
        error = "no item " + part + " in " + current->name;
        return nullptr;
      }
      current = item;
      continue;
    }
    toolkit::UiObject* next = anyDepth ? com->FindDescendant(part) : com->GetChild(part);
    if (!next) {
      error = "no " + part + " in " + current->name;
      return nullptr;
    }
    current = next;
  }
  return current;
}
