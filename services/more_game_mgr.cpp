/*
 * Keeps a stored list of promoted apps, fetches updates and icons for it, and credits installs
 * that follow a tap. InitMgr loads the list and looks for installs; OnUpdate then requests the
 * count, whose answer leads through OnCount to OnList, and afterwards runs Step for one index at a
 * time. The lists live in one per-run MoreGameLists behind static accessors, so the window and the
 * manager work on the same data. RebuildEligible has to run before RecomputeLists, which walks the
 * eligible indices. Install counts travel as UpdateMatrixGame messages to Report.
 */
#include "services/more_game_mgr.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/run_state.h"
#include "frame/game_core_mgr.h"
#include "frame/isdk_utils.h"
#include "frame/more_game_counts.h"
#include "frame/msg_result.h"
#include "frame/msg_sender.h"
#include "frame/settings.h"
#include "frame/task_type.h"
#include "services/download_json.h"
#include "services/more_game_wnd.h"
#include "services/sdk_utils.h"
#include "toolkit/ui_services.h"
#include "ui/auto_open_mgr.h"

namespace {

// The lists of the bound run: the known apps, and the eligible and displayed ones as indices into
// them (the known list only grows, so an index stays good).
struct MoreGameLists {
  std::vector<MoreGame> known;
  std::vector<MoreGame> eligibleCopy;  // EligibleList(): the eligible apps as values
  std::vector<size_t> eligible;
  std::vector<size_t> display;  // indices into known
  int installed = 0;
};

MoreGameLists& Lists() {
  return engine::PerRun<MoreGameLists>();
}

// Fields count from 0: with "a|b|c", index 1 moves start to 2 and gives "b". A sign with too few
// fields, or no SDK, gives an empty string.
std::string SignField(int index) {
  ISDKUtils* sdk = ISDKUtils::inst();
  const std::string sign = sdk ? sdk->RequestSign() : std::string();
  size_t start = 0;
  for (int i = 0; i < index; ++i) {
    start = sign.find('|', start);
    if (start == std::string::npos) return {};
    ++start;
  }
  return sign.substr(start, sign.find('|', start) - start);
}

bool Installed(const std::string& package) {
  ISDKUtils* sdk = ISDKUtils::inst();
  return sdk && sdk->CheckAppInstalled(package);
}

MoreGame FromJson(const nlohmann::json& j) {
  MoreGame g;
  // The key is tested first because operator[] on a const json object is undefined for a missing
  // key. A missing or wrongly typed field becomes 0, or an empty string below.
  auto num = [&j](const char* key) {
    return j.contains(key) && j[key].is_number_integer() ? j[key].get<int>() : 0;
  };
  auto str = [&j](const char* key) {
    return j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : "";
  };
  g.id = num("id");
  g.pkg_name = str("pkg_name");
  g.name = str("name");
  g.game_type = num("game_type");
  g.game_group = num("game_group");
  g.version = num("version");
  g.bg_img_1 = num("bg_img_1");
  g.bg_img_2 = num("bg_img_2");
  g.img = num("img");
  g.ClickNum_ = num("_ClickNum");
  return g;
}

// Writes `bytes` as the icon file when they are an image the game can read; the old file stays
// otherwise.
bool WriteIcon(const std::filesystem::path& file, const std::string& bytes) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  const std::filesystem::path part = file.string() + ".part";
  {
    // The inner block closes the stream, so the buffered bytes are in the file before NaturalSize
    // opens it.
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return false;
  }
  int w = 0, h = 0;
  toolkit::ImageDecoder* images = toolkit::UiServices::Get().images;
  // The bytes must start with the PNG signature and the decoder must read a size from the file;
  // without a decoder no icon is accepted.
  if (!bytes.starts_with("\x89PNG\r\n\x1a\n") || !images ||
      !images->NaturalSize(part.string().c_str(), w, h)) {
    std::filesystem::remove(part, ec);
    return false;
  }
  std::filesystem::rename(part, file, ec);
  return !ec;
}

}  // namespace

std::string MoreGameListToJson(const std::vector<MoreGame>& list) {
  nlohmann::ordered_json target = nlohmann::ordered_json::array();
  for (const MoreGame& g : list)
    target.push_back({{"id", g.id},
                      {"pkg_name", g.pkg_name},
                      {"name", g.name},
                      {"game_type", g.game_type},
                      {"game_group", g.game_group},
                      {"version", g.version},
                      {"bg_img_1", g.bg_img_1},
                      {"bg_img_2", g.bg_img_2},
                      {"img", g.img},
                      {"_ClickNum", g.ClickNum_}});
  // Invalid UTF-8 in a name is written as the replacement character; with the default handler dump
  // would throw.
  return nlohmann::ordered_json{{"target", target}}.dump(-1, ' ', false,
                                                         nlohmann::json::error_handler_t::replace);
}

std::optional<std::vector<MoreGame>> MoreGameListFromJson(std::string_view json) {
  // With exceptions off, a parse error gives a discarded value, which is no object and so ends in
  // nullopt.
  const nlohmann::json j = nlohmann::json::parse(json, nullptr, false);
  if (!j.is_object() || !j.contains("target") || !j["target"].is_array()) return std::nullopt;
  std::vector<MoreGame> list;
  for (const nlohmann::json& e : j["target"])
    if (e.is_object()) list.push_back(FromJson(e));
  return list;
}

MoreGameMgr::MoreGameMgr() = default;
// Pending callbacks share this flag, so it outlives the manager, and they read it before they
// touch `this`.
MoreGameMgr::~MoreGameMgr() {
  *life_ = false;
}

std::vector<MoreGame>& MoreGameMgr::Known() {
  return Lists().known;
}

std::vector<MoreGame>& MoreGameMgr::EligibleList() {
  return Lists().eligibleCopy;
}

std::vector<size_t>& MoreGameMgr::DisplayList() {
  return Lists().display;
}

int& MoreGameMgr::InstalledCount() {
  return Lists().installed;
}

void MoreGameMgr::SaveKnown() {
  engine::Engine::Inst().store().SetString(Key_, MoreGameListToJson(Known()));
}

void MoreGameMgr::InitMgr() {
  if (ISDKUtils* sdk = ISDKUtils::inst()) freeSpace_ = sdk->GetFreeDiskSpace();
  appKey_ = SignField(1);
  const auto stored = engine::Engine::Inst().store().GetString(Key_);
  Known() =
      stored ? MoreGameListFromJson(*stored).value_or(std::vector<MoreGame>{}) : std::vector<MoreGame>{};
  RebuildEligible();
  Listen(MsgID::MoreGameOpen, [this](IMsg* msg) -> IMsgResult* {
    if (!Wnd_) Wnd_ = std::make_unique<MoreGameWnd2>();
    Wnd_->Callback_ = MsgAs<MsgCallBackBool>(msg).Cb_;
    Wnd_->Open();
    return nullptr;
  });
  Listen(MsgID::MoreGameCanOpen, [](IMsg*) -> IMsgResult* { return MsgRstBool::Create(CanOpen()); });
  Listen(MsgID::RefashMoreGame, [this](IMsg*) -> IMsgResult* {
    if (Wnd_ && Wnd_->IsOpen()) Wnd_->Init();
    return nullptr;
  });
  Listen(MsgID::SaveMoreGame, [](IMsg*) -> IMsgResult* {
    SaveKnown();
    return nullptr;
  });
  // Has to be registered before the counts are sent further down, or they would not reach Report.
  Listen(MsgID::UpdateMatrixGame, [this](IMsg* msg) -> IMsgResult* {
    Report(MsgAs<MsgInt>(msg).Value_);
    return nullptr;
  });
  // Credits the eligible apps and clears their taps, so the loop below finds only the rest and
  // counts no install twice.
  RecomputeLists();
  // Apps tapped in an earlier run and installed since, eligible or not. Each install is one step
  // of the Download task (adding the running count instead would count the second install twice).
  int counter = 0;
  for (MoreGame& g : Known()) {
    if (g.ClickNum_ <= 0 || !Installed(g.pkg_name)) continue;
    g.ClickNum_ = 0;
    ++counter;
    MsgSender::SendTaskType(MsgID::CompleteTask, TaskType::Download, 1, true);
  }
  // Sent even with 0, because Report then takes up a total that an earlier run stored without an
  // acknowledgement.
  MsgSender::SendInt(MsgID::UpdateMatrixGame, counter);
}

void MoreGameMgr::RebuildEligible() {
  MoreGameLists& l = Lists();
  ISDKUtils* sdk = ISDKUtils::inst();
  const std::string self = sdk ? sdk->GetPkgName() : std::string();
  l.eligible.clear();
  l.eligibleCopy.clear();
  for (size_t i = 0; i < l.known.size(); ++i) {
    if (!l.known[i].IsDone() || l.known[i].pkg_name == self) continue;
    l.eligible.push_back(i);
    l.eligibleCopy.push_back(l.known[i]);
  }
  MoreGameCounts::Get().eligible = static_cast<int>(l.eligible.size());
}

// Splits the eligible apps into installed ones and candidates for display. A tapped app found
// installed is credited once, since its taps drop to 0 here; an untapped one only adds to the
// installed count.
void MoreGameMgr::RecomputeLists() {
  MoreGameLists& l = Lists();
  l.installed = 0;
  l.display.clear();
  int counter = 0;
  engine::Random& random = engine::Engine::Inst().random();
  for (size_t idx : l.eligible) {
    MoreGame& app = l.known[idx];
    if (Installed(app.pkg_name)) {
      ++l.installed;
      if (app.ClickNum_ > 0) {
        app.ClickNum_ = 0;
        MsgSender::SendTaskType(MsgID::CompleteTask, TaskType::Download, 1, true);
        ++counter;
      }
      continue;
    }
    // Apps of one group compete for one place: each entry of the group met is replaced or kept
    // by a coin toss, and the first kept one ends the walk.
    bool replaced = false, stopped = false;
    // At most one entry of a group stands in the list, since an app is appended only when the walk
    // met none of its group. Range(0, 2) gives 0 or 1; with A, B and C in one group and even odds,
    // C ends up shown half the time, A and B a quarter each.
    for (size_t& shown : l.display) {
      if (l.known[shown].game_group != app.game_group) continue;
      if (random.Range(0, 2) == 1) {
        stopped = true;
        break;
      }
      shown = idx;
      replaced = true;
    }
    if (!replaced && !stopped) l.display.push_back(idx);
  }
  MoreGameCounts::Get().installed = l.installed;
  MsgSender::SendInt(MsgID::UpdateMatrixGame, counter);
  MsgSender::SendNil(MsgID::RefashMainMoreGame);
}

void MoreGameMgr::OnUpdate(int) {
  // freeSpace_ is read only in InitMgr and is 0 without an SDK, so 50 or less keeps all fetching
  // off, while CanAutoOpen merely delays it.
  if (freeSpace_ <= 50 || !AutoOpenMgr::CanAutoOpen()) return;
  const std::string& host = Settings::Get().moreGameHost;
  if (!started_) {
    started_ = true;
    if (host.empty()) return;  // no cross-promotion in this build
    DownloadJson::DownJson(host + "cfg/GetGameCount.json", [this, life = life_](const std::string& answer) {
      if (*life) OnCount(answer);
    });
  }
  if (stepPending_ && !GameCoreMgr::IsPlaying()) {
    // Cleared before the call because Step sets it again at once for an app that already has its
    // icon; clearing it afterwards would end the walk.
    stepPending_ = false;
    Step(nextIndex_);
  }
}

// The answer has to be a bare integer other than 0, such as 12; anything else leaves the stored
// list in use and requests no app list.
void MoreGameMgr::OnCount(const std::string& answer) {
  const nlohmann::json count = nlohmann::json::parse(answer, nullptr, false);
  if (!count.is_number_integer() || count.get<int64_t>() == 0) {
    RebuildEligible();
    return;
  }
  DownloadJson::DownJson(Settings::Get().moreGameHost + "cfg/more_game.json",
                         [this, life = life_](const std::string& list) {
                           if (*life) OnList(list);
                         });
}

// Merges a JSON array into the known list by id. Known apps absent from the answer stay and new
// ones go to the end, so indices held elsewhere keep pointing at the same apps.
void MoreGameMgr::OnList(const std::string& answer) {
  const nlohmann::json received = nlohmann::json::parse(answer, nullptr, false);
  if (!received.is_array()) {
    RebuildEligible();
    return;
  }
  std::vector<MoreGame>& known = Known();
  for (const nlohmann::json& e : received) {
    if (!e.is_object()) continue;
    const MoreGame app = FromJson(e);
    if (app.id < 0 || app.pkg_name.empty() || Installed(app.pkg_name)) continue;
    auto it = std::find_if(known.begin(), known.end(), [&](const MoreGame& k) { return k.id == app.id; });
    if (it == known.end()) {
      MoreGame added = app;
      // Flags and taps describe this device, so received values are dropped; img at 0 makes Step
      // fetch the icon.
      added.img = added.bg_img_1 = added.bg_img_2 = added.ClickNum_ = 0;
      known.push_back(added);
      continue;
    }
    it->pkg_name = app.pkg_name;
    it->name = app.name;
    it->game_type = app.game_type;
    it->game_group = app.game_group;
    // Compared before the stored version is overwritten, otherwise a change would go unnoticed.
    if (it->version != app.version) it->img = it->bg_img_1 = it->bg_img_2 = 0;  // its icon is fetched again
    it->version = app.version;
  }
  nextIndex_ = 0;
  stepPending_ = true;
}

// Handles one index per call. With three known apps of which the second has its icon, index 0
// downloads, 1 only moves on, 2 downloads, and 3 is past the end, so the list is saved and the
// eligible apps are rebuilt.
void MoreGameMgr::Step(size_t index) {
  std::vector<MoreGame>& known = Known();
  if (index >= known.size()) {
    SaveKnown();
    RebuildEligible();
    return;
  }
  if (known[index].IsDone()) {
    nextIndex_ = index + 1;
    stepPending_ = true;
    return;
  }
  ISDKUtils* sdk = ISDKUtils::inst();
  const std::filesystem::path file =
      std::filesystem::path(sdk ? sdk->PersistentDataPath() : std::string()) / known[index].IconFile();
  // stepPending_ stays false until the answer arrives, which keeps the downloads to one at a time.
  DownloadJson::DownImgBytes(Settings::Get().moreGameHost + "icon_ms/" + known[index].IconFile(),
                             [this, index, file, life = life_](const engine::WebAnswer& a) {
                               if (!*life) return;
                               if (!a.ok() || !WriteIcon(file, a.body)) {
                                 SaveKnown();
                                 RebuildEligible();  // the chain ends for this run
                                 return;
                               }
                               Known()[index].img = 1;
                               SaveKnown();
                               nextIndex_ = index + 1;
                               stepPending_ = true;
                             });
}

// Adds new installs to the unacknowledged total and sends the sum. With 2 stored and 1 new, 3 goes
// out; if 1 more comes before the answer, the store holds 4 and "Ok" leaves 1 for a later report.
void MoreGameMgr::Report(int count) {
  engine::KeyValueStore& store = engine::Engine::Inst().store();
  const int total = store.GetInt(ReportKey_, 0) + count;
  if (total <= 0) return;
  // Stores the cleared taps, so that the next run does not find the same installs again.
  MsgSender::SendNil(MsgID::SaveMoreGame);
  // Kept until the server acknowledges it, so that a run that ends before the answer loses none.
  store.SetInt(ReportKey_, total);
  const std::string& prefix = Settings::Get().installReportUrl;
  // One report at a time: what comes meanwhile waits in the store for the next one, so that no
  // install is counted twice.
  if (prefix.empty() || reporting_) return;
  reporting_ = true;
  DownloadJson::DownJson(prefix + std::to_string(total) + "|" + PercentEncode(appKey_),
                         [this, total, life = life_](const std::string& answer) {
                           if (!*life) return;
                           reporting_ = false;
                           if (answer != "Ok") return;
                           engine::KeyValueStore& s = engine::Engine::Inst().store();
                           s.SetInt(ReportKey_, std::max(0, s.GetInt(ReportKey_, 0) - total));
                         });
}
