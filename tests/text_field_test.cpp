// Typing a name: what the editing keeps of what is typed (characters, length, controls), the
// backspace by user-perceived character, and the text field fed by the engine's text events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixed_text_engine.h"
#include "test_support.h"
#include "toolkit/text_edit.h"
#include "toolkit/ui_graph.h"
#include "toolkit/ui_root.h"
#include "toolkit/ui_services.h"
#include "toolkit/ui_text.h"
#include "toolkit/ui_text_field.h"

namespace {

using namespace toolkit;

TEST(TextEditTest, TypingKeepsWholeCharactersWithinTheLimitAndNoControls) {
  struct Case {
    const char* what;
    std::string before, typed;
    size_t limit;
    std::string after;
    bool fitted;
  };
  const std::vector<Case> cases = {
      {"plain letters", "", "Ali", 20, "Ali", true},
      {"UTF-8 letters", "Zo", "ë 世界", 20, "Zoë 世界", true},
      {"Arabic", "", "مرحبا", 20, "مرحبا", true},
      {"tab and bell stripped", "",
       "a\tb\x07"
       "c",
       20, "abc", true},
      {"line breaks stripped", "", "a\r\nb", 20, "ab", true},
      {"right-to-left override stripped", "",
       "\u202E"
       "evil",
       20, "evil", true},
      {"Arabic letter mark and isolates stripped", "",
       "\u061C"
       "a\u2066"
       "b\u2069\u200F",
       20, "ab", true},
      {"cut at the limit", "", "abcdefghijklmnopqrstuvwxyz", 20, "abcdefghijklmnopqrst", false},
      {"nothing more once full", "abcdefghijklmnopqrst", "u", 20, "abcdefghijklmnopqrst", false},
      // A thumbs-up with its skin tone is two code points: at 19 of 20 it does not fit whole.
      {"an emoji is not split", "abcdefghijklmnopqrs", "\U0001F44D\U0001F3FD", 20, "abcdefghijklmnopqrs",
       false},
      // A combining accent joins the letter before: the joined character would pass the limit.
      {"a mark past the limit is left out", "abcdefghijklmnopqrst", "\u0301", 20, "abcdefghijklmnopqrst",
       false},
      {"malformed UTF-8 dropped", "",
       "a\xFF"
       "b",
       20, "ab", true},
  };
  for (const Case& c : cases) {
    std::string text = c.before;
    EXPECT_EQ(text::AppendLimited(text, c.typed, c.limit), c.fitted) << c.what;
    EXPECT_EQ(text, c.after) << c.what;
    EXPECT_LE(text::CodePointCount(text), c.limit) << c.what;
  }
}

TEST(TextEditTest, BackspaceErasesOneUserPerceivedCharacter) {
  struct Case {
    std::string before, after;
  };
  const std::vector<Case> cases = {
      {"abc", "ab"},
      {"Zoe\u0301", "Zo"},                                   // e with a combining accent: both go
      {"ok\U0001F44D\U0001F3FD", "ok"},                      // an emoji with its skin tone
      {"a\U0001F468\u200D\U0001F469\u200D\U0001F467", "a"},  // a family emoji sequence
      {"سلام", "سلا"},                                       // Arabic: the last letter typed
      {"日本", "日"},
      {"x", ""},
  };
  for (const Case& c : cases) {
    std::string text = c.before;
    EXPECT_TRUE(text::RemoveLastCharacter(text)) << c.before;
    EXPECT_EQ(text, c.after) << c.before;
  }
  std::string empty;
  EXPECT_FALSE(text::RemoveLastCharacter(empty));
}

TEST(TextEditTest, ANameIsSentStrippedTrimmedAndCut) {
  EXPECT_EQ(text::CleanName("  Ali  ", 20), "Ali");
  EXPECT_EQ(text::CleanName("\u202E"
                            " نور \u200F\n",
                            20),
            "نور");
  EXPECT_EQ(text::CleanName("abcdefghijklmnopqrstuvwxyz", 20), "abcdefghijklmnopqrst");
  EXPECT_EQ(text::CleanName("abcdefghijklmnopqrs\u00A0tu", 20),
            "abcdefghijklmnopqrs");  // no blank left at the end
  EXPECT_EQ(text::CleanName("\x01\x02 \t", 20), "");
}

class TextFieldTest : public EngineTest {
 protected:
  void SetUp() override {
    StartEngine();
    UiServices::Get().text = &engineText;
    stage = eng().CreateObject("Stage").AddComponent<Stage>();
    stage->root().SetContentScale(1, 720, 1280);
    box = UiGraph::Create();
    box->SetXY(100, 100);
    box->SetSize(400, 80);
    shown = UiText::Create();
    shown->SetXY(110, 110);
    shown->SetColor({40, 20, 90, 255});
    stage->root().AddChild(box);
    stage->root().AddChild(shown);
    field.Bind(box.get(), shown.get(), 20);
    field.SetPlaceholder("Type your name");
  }
  void TearDown() override { UiServices::Get().text = nullptr; }
  void TapBox() {
    stage->root().TouchBegin({300, 140}, 0);
    stage->root().TouchEnd({300, 140}, 0);
  }

  FixedTextEngine engineText;
  Stage* stage = nullptr;
  std::shared_ptr<UiGraph> box;
  std::shared_ptr<UiText> shown;
  UiTextField field;
};

TEST_F(TextFieldTest, ATapFocusesTheFieldAndTheKeyboardTypesIntoIt) {
  EXPECT_EQ(shown->text(), "Type your name");
  EXPECT_EQ(shown->color()->a, 127);  // the placeholder is dimmed
  eng().input().TypeText("lost");     // nothing has the focus
  EXPECT_EQ(field.text(), "");
  EXPECT_FALSE(eng().input().wantsText);

  TapBox();
  EXPECT_TRUE(field.focused());
  EXPECT_TRUE(eng().input().wantsText);
  int changes = 0;
  field.onChanged = [&] { ++changes; };
  eng().input().TypeText("Zoe\u0301");
  eng().input().TypeText("\x07!");
  EXPECT_EQ(field.text(), "Zoe\u0301!");
  EXPECT_EQ(shown->text(), "Zoe\u0301!|");  // the caret after the last character
  EXPECT_EQ(shown->color()->a, 255);
  eng().input().Backspace();
  eng().input().Backspace();
  EXPECT_EQ(field.text(), "Zo");
  EXPECT_EQ(changes, 4);  // two typed, two erased: the accent went with its letter
  eng().input().TypeText(std::string(30, 'x'));
  EXPECT_EQ(text::CodePointCount(field.text()), 20u);

  TapBox();  // a tap on the field itself keeps the focus
  EXPECT_TRUE(field.focused());
  stage->root().TouchBegin({300, 600}, 0);  // a touch elsewhere takes it away
  stage->root().TouchEnd({300, 600}, 0);
  EXPECT_FALSE(field.focused());
  EXPECT_FALSE(eng().input().wantsText);
  EXPECT_EQ(shown->text(), field.text());
  eng().input().TypeText("more");
  EXPECT_EQ(text::CodePointCount(field.text()), 20u);
}

TEST_F(TextFieldTest, ATypedNameIsShownAsWrittenNotAsMarkup) {
  shown->SetAutoSize(AutoSize::Both);
  TapBox();
  eng().input().TypeText("[size=80]ab");
  field.Blur();
  // As markup it would be two letters 80 high; as written it is eleven 24 high.
  EXPECT_EQ(shown->textSize().height, 24);
  EXPECT_EQ(shown->textSize().width, 110);
}

TEST_F(TextFieldTest, AFieldUnboundOrGoneDropsTheFocus) {
  TapBox();
  field.Unbind();
  EXPECT_EQ(UiTextField::Focused(), nullptr);
  EXPECT_FALSE(eng().input().wantsText);
  {
    UiTextField other;
    other.Bind(box.get(), shown.get(), 5);
    other.Focus();
    EXPECT_EQ(UiTextField::Focused(), &other);
  }
  EXPECT_EQ(UiTextField::Focused(), nullptr);
  TapBox();  // the box outlived its fields: the tap focuses none of them
  EXPECT_EQ(UiTextField::Focused(), nullptr);
  eng().input().TypeText("x");  // reaches nobody, and nothing breaks
}

}  // namespace
