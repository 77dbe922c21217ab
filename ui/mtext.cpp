#include "ui/mtext.h"

void SetMText(toolkit::UiObject* object, std::string_view key) {
  object->SetText(LangText::Localize(key));
}
