#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "driver_fixture.h"
#include "frame/msg.h"
#include "frame/msg_handler.h"
#include "frame/msg_result.h"
#include "toolkit/ui_root.h"
#include "toolkit/ui_text.h"

// Records the messages the home screen sends to other features, standing in for their handlers
// only as far as a test needs: it counts and keeps the integers of every send, and may answer
// GetHeart with a count of lives of the test's own.
class Recorder : public MsgHandlerBase {
 public:
  Recorder(std::initializer_list<MsgID> ids) {
    for (MsgID id : ids)
      Listen(id, [this, id](IMsg* m) -> IMsgResult* {
        std::vector<int>& values = sent[id];
        if (auto* i = dynamic_cast<MsgInt*>(m))
          values.push_back(i->Value_);
        else if (auto* t = dynamic_cast<MsgTaskType*>(m))
          values.push_back(static_cast<int>(t->TaskType_));
        else if (auto* i2 = dynamic_cast<MsgInt2*>(m))
          values.push_back(i2->Value1_ * 10 + i2->Value2_);
        else
          values.push_back(0);
        if (id == MsgID::GetHeart) return MsgRstInt::Create(hearts);
        return nullptr;
      });
  }
  int Count(MsgID id) const {
    auto it = sent.find(id);
    return it == sent.end() ? 0 : static_cast<int>(it->second.size());
  }
  std::vector<int> Values(MsgID id) const {
    auto it = sent.find(id);
    return it == sent.end() ? std::vector<int>{} : it->second;
  }
  int hearts = 5;
  std::map<MsgID, std::vector<int>> sent;
};

// The game on its second start or later, so the splash opens the menu. By default today (the
// driver's 2026-01-01) is already signed in, so the calendar does not open over the menu.
class HomeTest : public DriverFixture {
 protected:
  // `before` runs before the splash (the simulated networks, for example); `options` are further
  // driver options.
  void Home(std::vector<std::string> prefs = {}, bool signedToday = true,
            const std::vector<std::string>& before = {}, const std::vector<std::string>& options = {}) {
    std::vector<std::string> args{"--pref", "_ONCE_LOAD=int:1"};
    args.insert(args.end(), options.begin(), options.end());
    if (signedToday)
      for (const char* p : {"_SignDay=int:1", "_SignDate=int:20260101", "_DayIndex=int:0"}) {
        args.push_back("--pref");
        args.push_back(p);
      }
    for (std::string& p : prefs) {
      args.push_back("--pref");
      args.push_back(std::move(p));
    }
    ASSERT_NO_FATAL_FAILURE(Start(args));
    for (const std::string& line : before) Do(line);
    PastSplash();
  }
  std::vector<std::string> Windows() {
    std::vector<std::string> names;
    const Json answer = Do("windows");
    for (const Json& w : answer["windows"]) names.push_back(w["name"]);
    return names;
  }
  std::string Top() {
    const std::vector<std::string> w = Windows();
    return w.empty() ? "" : w.back();
  }
  Json Node(const std::string& path) { return Do("ui " + path + " 0")["node"]; }
  int Int(const std::string& key, int fallback = 0) {
    return Do("store get " + key + " int " + std::to_string(fallback))["value"];
  }
  // Every shown text on the screen fits its box: it may shrink to it, but never below two thirds
  // of its size.
  void CheckShownTexts(const std::string& where) {
    int checked = 0;
    std::function<void(toolkit::UiObject*)> walk = [&](toolkit::UiObject* o) {
      if (!o->visible()) return;
      if (auto* text = dynamic_cast<toolkit::UiText*>(o); text && !text->text().empty()) {
        SCOPED_TRACE(where + ": " + text->name + " \"" + text->text() + "\"");
        const toolkit::TextSize size = text->textSize();
        const float k = toolkit::UiText::ShrinkToFit(size, text->width(), text->height());
        EXPECT_GE(k, 0.66f) << size.width << " x " << size.height << " in " << text->width() << " x "
                            << text->height();
        ++checked;
      }
      if (auto* c = dynamic_cast<toolkit::UiComponent*>(o))
        for (const auto& child : c->children()) walk(child.get());
    };
    walk(toolkit::UiRoot::Inst());
    EXPECT_GT(checked, 3) << where;
  }
  // A tap that may be refused: true when it reached its object.
  bool TryTap(const std::string& path) { return session->Handle("tap " + path).value("ok", false); }
};
