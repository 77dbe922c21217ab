/*
 * Builds the advert views from components of the package "Ads" and puts them on one layer under
 * the UI root, kept per run and shared by all of them. A constructor builds its component, sizes
 * it, connects its taps, adds it to the layer and then fits its texts. When the component can't be
 * built, the view stays null and later calls do nothing. Each view object owns its component and
 * disposes it in its destructor.
 */
#include "ui/ad_views.h"

#include <algorithm>
#include <any>
#include <array>

#include "engine/engine.h"
#include "frame/app_param.h"
#include "frame/lang_text.h"
#include "toolkit/ui_package.h"
#include "toolkit/ui_root.h"
#include "toolkit/ui_text.h"

using namespace toolkit;

namespace {

constexpr std::array<MakerApp, 4> kApps{{
    {"AppPebble", "com.pelmora.pebblegarden"},
    {"AppComet", "com.pelmora.cometcourier"},
    {"AppLantern", "com.pelmora.lanternsudoku"},
    {"AppCrumb", "com.pelmora.crumbcorner"},
}};

// A text shrinks to 40 % of its size at most, and never below 7.
float MinFontSize(float size) {
  // A size of 30 may go down to 12; a size of 10 stops at 7, since 40 % of it would be 4.
  return std::max(7.0f, size * 0.4f);
}

// `text` cut after `count` characters (UTF-8 code points) with "…".
std::string Cut(const std::string& text, size_t count) {
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    // Only the first byte of a character gets here, so the cut never splits one: with a count of
    // 2, "héllo" is cut at byte 3 and gives "hé…". A text of `count` characters or fewer comes
    // back whole, without the ellipsis.
    if (characters++ == count) return text.substr(0, i) + "…";
  }
  return text;
}

size_t Characters(const std::string& text) {
  size_t n = 0;
  // Continuation bytes (10xxxxxx) add 0, so a code point counts once, by its first byte.
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

bool Fits(UiText& text) {
  const TextSize s = text.textSize();
  return s.width <= text.width() + 0.5f && s.height <= text.height() + 0.5f;
}

// The advert layer of the bound run: on its own drawing layer of the root, above the windows,
// their effects and the reward flights; only the text tip stands above it.
struct AdsLayerSlot {
  std::shared_ptr<UiComponent> layer;
};

// A view of the package, named after its component (the driver finds it by that name).
std::shared_ptr<UiComponent> Build(std::string_view component) {
  UiPackage::AddPackage("UI/Ads");
  auto view = std::dynamic_pointer_cast<UiComponent>(UiPackage::CreateObject("Ads", component));
  if (view) view->name = std::string(component);
  return view;
}

// Puts the app's name, tagline, icon, scene and colour into the view's children of those names.
void ShowApp(UiComponent& view, const MakerApp& app) {
  // The app's component is only a source to read from; pieces that it or the view lacks are
  // skipped, so one call serves views with different children.
  const auto source = Build(app.component);
  if (!source) return;
  for (const char* name : {"name", "tagline"})
    if (UiObject* to = view.FindDescendant(name))
      if (UiObject* from = source->GetChild(name)) to->SetText(from->text());
  for (const char* name : {"icon", "hero"})
    if (UiObject* to = view.FindDescendant(name))
      if (UiObject* from = source->GetChild(name)) to->SetIcon(from->icon());
  if (UiObject* to = view.GetChild("bg"))
    if (UiObject* from = source->GetChild("bg"))
      if (auto color = from->color()) to->SetColor(*color);
}

void AddToLayer(const std::shared_ptr<UiComponent>& view, bool below) {
  UiComponent* layer = AdsLayer();
  if (!layer || !view) return;
  if (below)
    layer->AddChildAt(view, 0);  // banners stay below the full-screen adverts
  else
    layer->AddChild(view);
}

void Dispose(std::shared_ptr<UiComponent>& view) {
  if (view && !view->isDisposed()) view->Dispose();
  view.reset();
}

void OnTap(UiComponent& view, std::string_view child, std::function<void()> tap) {
  // Without a callback no listener is added.
  if (!tap) return;
  if (UiObject* o = view.FindDescendant(child)) o->onClick().Add([tap](EventContext&) { tap(); });
}

}  // namespace

std::span<const MakerApp> MakerApps() {
  return kApps;
}

UiComponent* AdsLayer() {
  UiRoot* root = UiRoot::Inst();
  if (!root) return nullptr;
  auto& slot = engine::PerRun<AdsLayerSlot>().layer;
  // A layer that was disposed or hangs under another root is replaced by a new one; views on the
  // old layer are not moved over.
  if (!slot || slot->isDisposed() || slot->parent() != root) {
    slot = UiComponent::Create();
    slot->name = "Ads";
    slot->SetSize(root->width(), root->height());
    slot->relationX = RelationX::Width;
    slot->relationY = RelationY::Height;
    slot->SetLayer(AppParam::AdsTopLayer_);
    root->AddChild(slot);
  }
  return slot.get();
}

void FitTexts(UiObject& root) {
  if (auto* text = dynamic_cast<UiText*>(&root)) {
    if (text->width() <= 0 || text->height() <= 0) return;
    // The size from the package is kept, so that fitting again never shrinks below its least.
    if (!text->data.has_value()) text->data = text->fontSize();
    const float* original = std::any_cast<float>(&text->data);
    // The steps of 1 end exactly at the least size: for an original of 28 that is 11.2, so 12 is
    // followed by 11.2, not 11. The size only goes down, so a shorter text set later keeps the
    // smaller font.
    const float least = MinFontSize(original ? *original : text->fontSize());
    while (text->fontSize() > least && !Fits(*text)) text->SetFontSize(std::max(least, text->fontSize() - 1));
    // Still too long on one line at its least size: the end gives way to an ellipsis.
    if (!Fits(*text) && text->textSize().width > text->width() + 0.5f) {
      const std::string full = text->text();
      size_t lo = 0, hi = Characters(full);
      // Halves the range between lo, taken as fitting, and hi, which is too long. If 6 of 10
      // characters fit with the ellipsis, it tries 5 (fits), 7 (too wide) and 6 (fits) and stops
      // at lo = 6, hi = 7.
      while (lo + 1 < hi) {
        const size_t mid = (lo + hi) / 2;
        text->SetText(Cut(full, mid));
        (text->textSize().width <= text->width() + 0.5f ? lo : hi) = mid;
      }
      // The last length tried may have been too wide, so the best one is set again.
      text->SetText(Cut(full, lo));
    }
    return;
  }
  if (auto* com = dynamic_cast<UiComponent*>(&root))
    for (const auto& child : com->children()) FitTexts(*child);
}

// --- AdBannerView ---

AdBannerView::AdBannerView(float width, float height, const MakerApp& app, std::function<void()> onTap)
    : View_(Build(height > 100 ? "AdRect" : "AdBanner")) {
  if (!View_) return;
  View_->SetSize(width, height);
  ShowApp(*View_, app);
  if (onTap) View_->onClick().Add([onTap](EventContext&) { onTap(); });
  View_->SetVisible(false);
  AddToLayer(View_, true);
  FitTexts(*View_);
  // The position depends on the parent's size, so this comes after the banner is on the layer.
  Place();
}

AdBannerView::~AdBannerView() {
  Dispose(View_);
}

void AdBannerView::SetShown(bool shown) {
  if (View_) View_->SetVisible(shown);
}

void AdBannerView::SetTop(bool top) {
  top_ = top;
  Place();
}

void AdBannerView::Place() {
  UiComponent* layer = View_ ? View_->parent() : nullptr;
  if (!layer) return;
  // The division turns the inset into the layer's units: 88 at a factor of 2 puts the banner 44
  // down.
  const float inset = static_cast<float>(AppParam::DefultTopHeight_()) / AppParam::ContentScaleFactor_();
  const float x = (layer->width() - View_->width()) / 2;
  View_->SetXY(x, top_ ? inset : layer->height() - View_->height());
}

// --- AdScreenView ---

AdScreenView::AdScreenView(AdScreenKind kind, const MakerApp& app, Taps taps)
    : View_(Build("AdScreen")), kind_(kind) {
  if (!View_) return;
  if (UiComponent* layer = AdsLayer()) View_->SetSize(layer->width(), layer->height());
  if (Controller* c = View_->GetController("_Kind"))
    c->SetSelectedIndex(kind == AdScreenKind::Interstitial ? 0 : kind == AdScreenKind::Rewarded ? 1 : 2);
  ShowApp(*View_, app);
  OnTap(*View_, "_CloseBtn", std::move(taps.close));
  OnTap(*View_, "_GetBtn", std::move(taps.install));
  AddToLayer(View_, false);
  // A rewarded advert can be closed from the start; the other kinds wait for the owner to call
  // SetClosable(true).
  SetClosable(kind == AdScreenKind::Rewarded);
  FitTexts(*View_);
}

AdScreenView::~AdScreenView() {
  Dispose(View_);
}

void AdScreenView::SetSecondsLeft(int seconds) {
  // An unchanged number returns early, so the text is not built and fitted again. The starting
  // value of -1 lets a first 0 through.
  if (!View_ || seconds == secondsLeft_) return;
  secondsLeft_ = seconds;
  if (kind_ == AdScreenKind::Rewarded) {
    if (UiObject* reward = View_->FindDescendant("_Reward")) {
      // At 0 the last countdown text stays until SetRewarded replaces it.
      if (seconds > 0) reward->SetText(LangText::Format("{0}秒后获得奖励", seconds));
      FitTexts(*reward);
    }
  } else if (UiObject* count = View_->FindDescendant("_Count")) {
    count->SetText(std::to_string(std::max(0, seconds)));
  }
}

void AdScreenView::SetClosable(bool closable) {
  if (!View_) return;
  if (UiObject* close = View_->FindDescendant("_CloseBtn")) close->SetVisible(closable);
  // The countdown and the close button take turns; a rewarded advert tells its seconds in
  // "_Reward" instead, so its "_Count" stays hidden.
  if (UiObject* count = View_->FindDescendant("_Count"))
    count->SetVisible(!closable && kind_ != AdScreenKind::Rewarded);
}

void AdScreenView::SetRewarded() {
  if (!View_) return;
  if (UiObject* reward = View_->FindDescendant("_Reward")) {
    reward->SetText(LangText::Localize("已获得奖励"));
    FitTexts(*reward);
  }
}

// --- ConsentDialog ---

ConsentDialog::ConsentDialog(Taps taps) : View_(Build("ConsentDlg")) {
  if (!View_) return;
  if (UiComponent* layer = AdsLayer()) View_->SetSize(layer->width(), layer->height());
  // A tap only runs its callback; the dialog stays up until the owner destroys it.
  OnTap(*View_, "_Personalized", std::move(taps.personalized));
  OnTap(*View_, "_NonPersonalized", std::move(taps.nonPersonalized));
  OnTap(*View_, "_Privacy", std::move(taps.privacy));
  AddToLayer(View_, false);
  FitTexts(*View_);
}

ConsentDialog::~ConsentDialog() {
  Dispose(View_);
}
