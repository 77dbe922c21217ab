// The leaderboard as the game holds it: a tab's player and entries, read the way the leaderboard
// window reads them.
#include "app/driver/driver_commands.h"
#include "frame/msg_sender.h"
#include "frame/settings.h"
#include "frame/user_sdk.h"
#include "services/phb_loader.h"

namespace {

Parsed<int> ParsePhb(Words w) {
  if (w.size() != 1 || w[0].quoted) return Refusal{"phb TAB (0 today, 1 this week, 2 all time)"};
  const auto tab = ParseInt(w[0].text);
  if (!tab || *tab < 0 || *tab >= PhbBoard::Tabs_) return Refusal{"phb: TAB is 0, 1 or 2"};
  return static_cast<int>(*tab);
}

Json Entry(const IPhbEntry& e) {
  return {{"player", e.UserId()},
          {"rank", e.Rank()},
          {"score", e.Score()},
          {"name", e.UserName()},
          {"image", e.Image()}};
}

// `phb TAB`: the tab as GetPhbInfo hands it to a listener, which also makes the tab load again on
// the next frame; `rows` are the players of the rows the window shows, in order.
Json UsePhb(DriverContext&, int tab) {
  UserSDK* sdk = UserSdkMgr::Sdk();
  Json answer = Ok();
  answer["signedIn"] = sdk && sdk->IsAuthenticated();
  answer["player"] = sdk ? sdk->GetUserId() : "";
  answer["name"] = sdk ? sdk->GetUserName() : "";
  bool heard = false;
  MsgSender::SendPhbCb(MsgID::GetPhbInfo, Settings::Get().leaderboardId, tab,
                       [&](int span, IPhbEntry* me, const std::vector<IPhbEntry*>& entries) {
                         heard = true;
                         answer["span"] = span;
                         answer["me"] = me ? Entry(*me) : Json(nullptr);
                         answer["entries"] = Json::array();
                         for (IPhbEntry* e : entries) answer["entries"].push_back(Entry(*e));
                         answer["rows"] = Json::array();
                         for (IPhbEntry* e : PhbRows(me, entries)) answer["rows"].push_back(e->UserId());
                         return false;  // read once: not kept as a listener
                       });
  if (!heard) return Refused("phb: the game has no leaderboard " + Settings::Get().leaderboardId);
  return answer;
}

}  // namespace

void AddPhbCommands(DriverCommandTable& table) {
  table.Add(Command("phb", ParsePhb, UsePhb));
}
