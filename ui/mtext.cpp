/*
 * Puts looked-up text on UI objects and lends each thread one reusable string.
 */
#include "ui/mtext.h"

void SetMText(toolkit::UiObject* object, std::string_view key) {
  object->SetText(LangText::LocalizedView(key));
}

std::string& MTextScratch() {
  thread_local std::string scratch;
  return scratch;
}
