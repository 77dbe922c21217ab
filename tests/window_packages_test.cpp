// A window whose package lacks a piece its code needs, or has it of another kind, is logged once
// and not opened; the rest of the game goes on with its other windows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "home_fixture.h"

namespace {

// The first child called `name` anywhere in the component `node`, or null.
Json* FindChild(Json& node, const std::string& name) {
  if (!node.contains("children")) return nullptr;
  for (Json& child : node["children"]) {
    if (child.value("name", "") == name) return &child;
    if (Json* below = FindChild(child, name)) return below;
  }
  return nullptr;
}

class WindowPackagesTest : public HomeTest {
 protected:
  // The shipped component `file` (below UI/) with its child `child` turned into a plain image
  // (`wrongKind`) or taken out, as an overlay of the test's own.
  std::string Overlay(const std::string& file, const std::string& child, bool wrongKind) {
    std::ifstream in(std::string(PELMORA_ASSETS_DIR) + "/UI/" + file);
    std::stringstream text;
    text << in.rdbuf();
    Json component = Json::parse(text.str());
    Json* piece = FindChild(component, child);
    EXPECT_NE(piece, nullptr) << file << " has no " << child;
    if (!piece) return {};
    if (wrongKind) {
      Json image = {{"type", "image"}, {"name", child}, {"x", 0}, {"y", 0}, {"w", 10}, {"h", 10}};
      *piece = image;
    } else {
      piece->erase("name");  // no longer found by its name
    }
    dir.Write("overlay/UI/" + file, component.dump());
    return (dir.path() / "overlay").string();
  }
  // The log lines that say the window could not be opened, since the last call.
  int Refusals(const std::string& wnd) {
    int n = 0;
    const Json played = Do("played");
    for (const Json& line : played["logs"]) {
      const std::string text = line[1].get<std::string>();
      if (text.find("窗口无法打开") != std::string::npos && text.find(wnd) != std::string::npos) ++n;
    }
    return n;
  }
};

TEST_F(WindowPackagesTest, AWindowMissingAPieceIsLoggedOnceAndNotOpenedAndTheOthersStillOpen) {
  struct Case {
    const char* file;   // the component, below UI/
    const char* child;  // the piece taken away or made of another kind
    bool wrongKind;
    const char* wnd;
    std::vector<std::string> prefs;
    const char* open;  // what opens it; null: it is the home screen, opened at the start
  };
  const Case cases[] = {
      {"Dadad/SignWnd.json", "_ClaimBtn", true, "SignWnd", {}, "send OpenSignWnd"},
      {"Dadad/SignWnd.json", "_Item3", false, "SignWnd", {}, "send OpenSignWnd"},
      {"Dadad/SignMonth.json", "_Bar", true, "SignWnd", {}, "send OpenSignWnd"},
      {"Dadad/_GiftWnd.json", "_Claim", true, "_GiftWnd", {"_Lv=int:100"}, "send OpenLvReward"},
      {"Dadad/_GiftWnd.json", "_LookAdsBtn", false, "_GiftWnd", {"_Lv=int:100"}, "send OpenLvReward"},
      {"Falling/FreeGiftWnd.json", "_GiftGroup", true, "FreeGiftWnd", {}, "send OpenFreeGift"},
      {"Dadad/_PigWnd.json", "_Bar", true, "_PigWnd", {}, "send OpenPigWnd"},
      {"Dadad/_PigWnd.json", "_Pig", false, "_PigWnd", {}, "send OpenPigWnd"},
      {"Dadad/FreeCoinsWnd.json", "_LookAdsBtn", true, "FreeCoinsWnd", {}, "send OpenFreeCoins"},
      {"Dadad/_Lv.json", "_List", true, "_MenuWnd", {}, nullptr},
      {"Dadad/_MenuWnd.json", "_Lv", false, "_MenuWnd", {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.wnd) + ": " + c.child + (c.wrongKind ? " of another kind" : " missing"));
    const std::string overlay = Overlay(c.file, c.child, c.wrongKind);
    ASSERT_FALSE(overlay.empty());
    ASSERT_NO_FATAL_FAILURE(Home(c.prefs, true, {}, {"--overlay", overlay}));
    if (c.open) {
      Do(c.open);
      Do("wait 1");
      Do(c.open);  // asked again: not logged again
      Do("wait 1");
    }
    for (const std::string& w : Windows()) EXPECT_NE(w, c.wnd);
    EXPECT_EQ(Refusals(c.wnd), 1);
    // Another window opens as usual.
    Do("send OpenShop");
    Do("wait 1");
    EXPECT_EQ(Top(), "ShopWnd");
    session.reset();
    std::filesystem::remove(dir.path() / "store.db");
    std::filesystem::remove_all(dir.path() / "overlay");
  }
}

}  // namespace
