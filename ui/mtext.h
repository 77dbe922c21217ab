#pragma once

#include <string>
#include <string_view>

#include "frame/lang_text.h"
#include "toolkit/ui_object.h"

// The localised-text property of UI objects: the object shows the text of `key` in the current
// language, or the key itself when there is no (or an empty) text.
void SetMText(toolkit::UiObject* object, std::string_view key);

// As SetMText, then the numbered placeholders "{0}", "{1}", ... are replaced by the arguments.
template <class... Args>
void MTextFormat(toolkit::UiObject* object, std::string_view key, const Args&... args) {
  object->SetText(LangText::Format(key, args...));
}
