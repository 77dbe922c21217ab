#pragma once

#include <string>
#include <string_view>

#include "frame/lang_text.h"
#include "toolkit/ui_object.h"

// The localised-text property of UI objects: the object shows the text of `key` in the current
// language, or the key itself when there is no (or an empty) text.
void SetMText(toolkit::UiObject* object, std::string_view key);

// The text MTextFormat formats into before the object copies it: one for the thread, kept at its
// largest, so that a text set again and again (a countdown once a second) allocates nothing.
std::string& MTextScratch();

// As SetMText, then the numbered placeholders "{0}", "{1}", ... are replaced by the arguments.
template <class... Args>
void MTextFormat(toolkit::UiObject* object, std::string_view key, const Args&... args) {
  std::string& text = MTextScratch();
  LangText::FormatInto(text, key, args...);
  object->SetText(text);
}
