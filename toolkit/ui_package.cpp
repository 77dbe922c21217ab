#include "toolkit/ui_package.h"

#include <algorithm>
#include <filesystem>

#include "engine/engine.h"
#include "engine/run_state.h"
#include "toolkit/transition.h"
#include "toolkit/ui_button.h"
#include "toolkit/ui_graph.h"
#include "toolkit/ui_image.h"
#include "toolkit/ui_list.h"
#include "toolkit/ui_loader.h"
#include "toolkit/ui_package_reader.h"
#include "toolkit/ui_text.h"

namespace toolkit {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr size_t kMaxDepth = 32;  // components nested deeper are refused
// Objects one build may make, with its nested components and list items.
constexpr int kMaxBuildObjects = 20000;

// What the numbers of a package may be. A view that sizes or scales past these is a fault in the
// package: drawing it would cost far more time and memory than any screen needs.
constexpr Range kCoordinate{-16384, 16384};    // positions, sizes and gaps, in design units
constexpr Range kFactor{-100, 100};            // scales, and pivots as fractions of the size
constexpr Range kFontSize{1, 500};             // design units
constexpr Range kOutline{0, 100};              // the width of a text's outline, design units
constexpr Range kGrid{0, 16384};               // a nine-slice grid, design units
constexpr Range kPlainListItems{0, 2000};      // a plain list makes every item at once
constexpr Range kVirtualListItems{0, 100000};  // a virtual list makes only the items in view

// The packages added in this run, by path.
struct AddedPackages {
  std::map<std::string, std::unique_ptr<UiPackage>, std::less<>> byPath;
};

// The component builds in progress in this run: a component that is built while it is being built
// includes itself, and the objects of the outermost build and of all it builds are counted
// together, so that no package makes a view without bounds.
struct BuildsInProgress {
  std::vector<std::string> chain;  // "Package/Component", outermost first
  int objects = 0;                 // made by the outermost build so far
  bool overBudget = false;         // the outermost build made too many and fails
  std::set<std::string> said;      // lines about loops and budgets already logged in this run
};

BuildsInProgress& Builds() {
  return engine::PerRun<BuildsInProgress>();
}

std::map<std::string, std::unique_ptr<UiPackage>, std::less<>>& Packages() {
  return engine::PerRun<AddedPackages>().byPath;
}

void LogError(const std::string& message) {
  if (UiServices::Get().logError) UiServices::Get().logError(message);
}

// A line that the same package data would log at every build: said once in a run.
void LogOnce(const std::string& message) {
  if (Builds().said.insert(message).second) LogError(message);
}

// The components of a loop, from its first member back to it ("A > B > A"), starting at the
// smallest name so that the loop reads the same wherever a build entered it.
std::string LoopOf(std::vector<std::string> members) {
  std::rotate(members.begin(), std::min_element(members.begin(), members.end()), members.end());
  std::string text;
  for (const std::string& m : members) text += m + " > ";
  return text + members.front();
}

// One more object for the build in progress; false (logged once) when the build has made its last.
bool TakeObject() {
  BuildsInProgress& builds = Builds();
  if (builds.overBudget) return false;
  if (builds.objects < kMaxBuildObjects) {
    ++builds.objects;
    return true;
  }
  builds.overBudget = true;
  LogOnce("UI组件对象过多：" + builds.chain.front() + " 超过 " + std::to_string(kMaxBuildObjects) +
          " 个对象");
  return false;
}

// A component on the chain of builds in progress for its scope; the first starts a fresh count.
class BuildScope {
 public:
  explicit BuildScope(const std::string& path) : builds_(Builds()) {
    if (builds_.chain.empty()) {
      builds_.objects = 0;
      builds_.overBudget = false;
    }
    builds_.chain.push_back(path);
  }
  ~BuildScope() { builds_.chain.pop_back(); }
  BuildScope(const BuildScope&) = delete;
  BuildScope& operator=(const BuildScope&) = delete;
  bool outermost() const { return builds_.chain.size() == 1; }

 private:
  BuildsInProgress& builds_;
};

std::string Index(size_t i) {
  return "[" + std::to_string(i) + "]";
}

const PackageReader::Names<AlignH> kAlignH = {
    {"left", AlignH::Left}, {"center", AlignH::Center}, {"right", AlignH::Right}};
const PackageReader::Names<AlignV> kAlignV = {
    {"top", AlignV::Top}, {"middle", AlignV::Middle}, {"bottom", AlignV::Bottom}};
const PackageReader::Names<RelationX> kRelationX = {{"left", RelationX::Left},
                                                    {"center", RelationX::Center},
                                                    {"right", RelationX::Right},
                                                    {"width", RelationX::Width}};
const PackageReader::Names<RelationY> kRelationY = {{"top", RelationY::Top},
                                                    {"middle", RelationY::Middle},
                                                    {"bottom", RelationY::Bottom},
                                                    {"height", RelationY::Height}};
const PackageReader::Names<TransitionProp> kProps = {{"xy", TransitionProp::XY},
                                                     {"x", TransitionProp::X},
                                                     {"y", TransitionProp::Y},
                                                     {"scale", TransitionProp::Scale},
                                                     {"alpha", TransitionProp::Alpha},
                                                     {"rotation", TransitionProp::Rotation},
                                                     {"visible", TransitionProp::Visible},
                                                     {"color", TransitionProp::Color}};

// A transition value: a number, true or false, a colour, or up to four numbers, each a float.
std::optional<std::array<float, 4>> ValueOf(const json& v) {
  std::array<float, 4> out{};
  if (v.is_number() || v.is_array()) {
    if (!WithinRange(v, kAnyNumber)) return std::nullopt;
  }
  if (v.is_number())
    out[0] = static_cast<float>(v.get<double>());
  else if (v.is_boolean())
    out[0] = v.get<bool>() ? 1.0f : 0.0f;
  else if (v.is_string()) {
    auto c = ParseColor(v.get<std::string>());
    if (!c) return std::nullopt;
    out = {static_cast<float>(c->r), static_cast<float>(c->g), static_cast<float>(c->b), 0};
  } else if (v.is_array() && !v.empty() && v.size() <= 4) {
    for (size_t i = 0; i < v.size(); ++i) {
      if (!v[i].is_number()) return std::nullopt;
      out[i] = static_cast<float>(v[i].get<double>());
    }
  } else {
    return std::nullopt;
  }
  return out;
}

constexpr std::string_view kValueTypes = "数字、true 或 false、颜色或最多四个数字";

// The range of a transition's values for its property.
Range RangeOf(TransitionProp prop) {
  switch (prop) {
    case TransitionProp::XY:
    case TransitionProp::X:
    case TransitionProp::Y:
      return kCoordinate;
    case TransitionProp::Scale:
      return kFactor;
    default:
      return kAnyNumber;
  }
}

// The items of a transition; an item without a usable property or target value is left out.
std::vector<TransitionItem> ParseItems(const json& items, const PackageReader& owner,
                                       const std::string& part) {
  std::vector<TransitionItem> parsed;
  for (size_t i = 0; i < items.size(); ++i) {
    PackageReader r = owner.Nested(items[i], part + Index(i));
    TransitionItem item;
    item.target = r.Str("target");
    const auto prop = r.FindEnum("prop", kProps);
    if (!r.Has("prop")) r.Missing("prop");
    std::optional<std::array<float, 4>> to;
    if (const json* v = r.Raw("to")) {
      to = ValueOf(*v);
      if (!to) r.WrongType("to", kValueTypes);
    } else {
      r.Missing("to");
    }
    if (const json* v = r.Raw("from")) {
      item.from = ValueOf(*v);
      if (!item.from) r.WrongType("from", kValueTypes);
    }
    // A position or a scale out of its range is dropped as a value of the wrong type is: an item
    // without its target value is left out, one without its start starts from where it is.
    const auto keepInRange = [&](const char* key, std::optional<std::array<float, 4>>& value) {
      const json* v = r.Raw(key);
      if (!value || !prop || v->is_string() || v->is_boolean() || WithinRange(*v, RangeOf(*prop))) return;
      r.OutOfRange(key, *v, RangeOf(*prop));
      value.reset();
    };
    keepInRange("to", to);
    keepInRange("from", item.from);
    item.time = r.Num("time", 0);
    item.duration = r.Num("duration", 0);
    item.relative = r.Flag("relative", false);
    const std::string ease = r.Str("ease");
    if (auto e = FindEase(ease))
      item.ease = *e;
    else if (!ease.empty())
      r.UnknownValue("ease", ease);
    r.ReportUnknownKeys();
    if (!prop || !to) continue;
    item.prop = *prop;
    item.to = *to;
    parsed.push_back(std::move(item));
  }
  return parsed;
}

// One value a page of a gear; null leaves the page as it is.
template <class T, class Parse>
std::vector<std::optional<T>> GearPages(PackageReader& r, const char* key, std::string_view expected,
                                        Parse parse) {
  std::vector<std::optional<T>> pages;
  const json* values = r.Array(key);
  if (!values) return pages;
  for (size_t i = 0; i < values->size(); ++i) {
    const json& v = (*values)[i];
    std::optional<T> page = v.is_null() ? std::nullopt : parse(v);
    if (!v.is_null() && !page) r.WrongType(key + Index(i), expected);
    pages.push_back(std::move(page));
  }
  return pages;
}

std::optional<std::string> TextOf(const json& v) {
  return v.is_string() ? std::optional<std::string>(v.get<std::string>()) : std::nullopt;
}

Gear ReadGear(PackageReader& r, const std::string& controller) {
  Gear gear;
  gear.controller = controller;
  gear.visible = GearPages<bool>(r, "visible", "true 或 false", [](const json& v) {
    return v.is_boolean() ? std::optional<bool>(v.get<bool>()) : std::nullopt;
  });
  gear.xy = GearPages<Vec2>(
      r, "xy", "两个 -16384 到 16384 之间的数字 [x, y]", [](const json& v) -> std::optional<Vec2> {
        if (!v.is_array() || v.size() != 2 || !WithinRange(v, kCoordinate)) return std::nullopt;
        return Vec2{static_cast<float>(v[0].get<double>()), static_cast<float>(v[1].get<double>())};
      });
  gear.color = GearPages<Color>(r, "color", "颜色 \"#RRGGBB\"", ColorOfValue);
  gear.text = GearPages<std::string>(r, "text", "文字", TextOf);
  gear.icon = GearPages<std::string>(r, "icon", "文字", TextOf);
  r.ReportUnknownKeys();
  return gear;
}

}  // namespace

void UiPackage::Error(const std::string& message) const {
  LogError(message);
}

UiPackage* UiPackage::AddPackage(std::string_view resourcePath) {
  const std::string path(resourcePath);
  for (auto& [name, pkg] : Packages())
    if (pkg->resourcePath_ == path) return pkg.get();
  if (!engine::Engine::Exists()) return nullptr;
  engine::Assets& assets = engine::Engine::Inst().assets();
  auto file = assets.Resolve(path + "/package", {".json"});
  auto text = file ? engine::ReadFile(*file) : std::nullopt;
  if (!text) {
    LogError("UI包不存在：" + path);
    return nullptr;
  }
  auto pkg = std::make_unique<UiPackage>();
  pkg->resourcePath_ = path;
  const fs::path folder = file->parent_path();
  try {
    const json def = json::parse(*text);
    PackageReader r(def, path + "/package", false);
    pkg->name_ = r.Str("name", fs::path(path).filename().string());
    if (const json* images = r.Object("images")) {
      for (const auto& [item, entry] : images->items()) {
        std::string rel;
        float w = 0, h = 0;
        std::optional<std::array<float, 4>> grid;
        if (entry.is_string()) {
          rel = entry.get<std::string>();
        } else {
          PackageReader e = r.Nested(entry, ".images." + item);
          rel = e.Str("file");
          w = e.Num("width", 0, kCoordinate);
          h = e.Num("height", 0, kCoordinate);
          if (const json* v = e.Raw("scale9")) {
            if (v->is_array() && v->size() == 4 && WithinRange(*v, kGrid))
              grid = ValueOf(*v);
            else
              e.WrongType("scale9", "四个 0 到 16384 之间的数字 [左, 上, 右, 下]");
          }
          e.ReportUnknownKeys();
        }
        if (!engine::Assets::IsSafeResourcePath(rel)) {
          LogError("UI图片路径无效：" + path + "/" + item);
          continue;
        }
        const fs::path imageFile = assets.Resolve(path + "/" + rel, {}).value_or(folder / rel);
        if (w <= 0 || h <= 0) {
          int nw = 0, nh = 0;
          if (UiServices::Get().images && UiServices::Get().images->NaturalSize(imageFile.c_str(), nw, nh)) {
            w = static_cast<float>(nw);
            h = static_cast<float>(nh);
          }
          // A file that says it is larger than any view is shown at most that large.
          if (const float over = std::max(w, h) / static_cast<float>(kCoordinate.max); over > 1) {
            LogError("UI图片尺寸过大：" + path + "/" + item + " " + std::to_string(nw) + "x" +
                     std::to_string(nh));
            w /= over;
            h /= over;
          }
        }
        pkg->images_[item] = std::make_shared<ImageItem>(pkg->name_, item, imageFile, w, h, grid);
      }
    }
    // Shared transitions are read once here; the components that include them copy their items.
    if (const json* shared = r.Object("transitions")) {
      for (const auto& [name, items] : shared->items()) {
        if (!items.is_array()) {
          r.WrongType("transitions." + name, "数组");
          continue;
        }
        pkg->sharedTransitions_[name] = ParseItems(items, r, ".transitions." + name);
      }
    }
    r.ReportUnknownKeys();
  } catch (const std::exception& e) {
    LogError("UI包格式错误：" + path + " (" + e.what() + ")");
    return nullptr;
  }
  // Every other JSON file of the folder is one component.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (entry.path().extension() != ".json" || entry.path().stem() == "package") continue;
    const std::string component = entry.path().stem().string();
    auto compFile = assets.Resolve(path + "/" + component, {".json"});
    auto compText = compFile ? engine::ReadFile(*compFile) : std::nullopt;
    try {
      if (compText) pkg->components_[component] = json::parse(*compText);
    } catch (const std::exception& e) {
      LogError("UI组件格式错误：" + path + "/" + component + " (" + e.what() + ")");
    }
  }
  UiPackage* raw = pkg.get();
  Packages()[pkg->name_] = std::move(pkg);
  return raw;
}

void UiPackage::RemovePackage(std::string_view pathOrName) {
  auto& packages = Packages();
  for (auto it = packages.begin(); it != packages.end(); ++it)
    if (it->first == pathOrName || it->second->resourcePath_ == pathOrName) {
      packages.erase(it);
      return;
    }
}

UiPackage* UiPackage::GetByName(std::string_view name) {
  auto it = Packages().find(name);
  return it == Packages().end() ? nullptr : it->second.get();
}

bool UiPackage::SplitURL(std::string_view url, std::string& package, std::string& item) {
  constexpr std::string_view kScheme = "ui://";
  if (url.substr(0, kScheme.size()) != kScheme) return false;
  const std::string_view rest = url.substr(kScheme.size());
  const size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return false;
  package = std::string(rest.substr(0, slash));
  item = std::string(rest.substr(slash + 1));
  return true;
}

const nlohmann::json* UiPackage::ComponentDefinition(std::string_view component) const {
  auto it = components_.find(component);
  return it == components_.end() ? nullptr : &it->second;
}

void UiPackage::SetComponent(std::string_view component, nlohmann::json definition) {
  components_[std::string(component)] = std::move(definition);
  if (auto it = checked_.find(component); it != checked_.end()) checked_.erase(it);
}

ImageItemPtr UiPackage::GetImage(std::string_view item) const {
  auto it = images_.find(item);
  return it == images_.end() ? nullptr : it->second;
}

ImageItemPtr UiPackage::GetImageByURL(std::string_view url) {
  std::string package, item;
  if (!SplitURL(url, package, item)) return nullptr;
  UiPackage* pkg = GetByName(package);
  ImageItemPtr image = pkg ? pkg->GetImage(item) : nullptr;
  if (!image) LogError("UI图片不存在：" + std::string(url));
  return image;
}

UiObjectPtr UiPackage::CreateObject(std::string_view package, std::string_view component) {
  UiPackage* pkg = GetByName(package);
  if (!pkg) {
    LogError("UI包没有加载：" + std::string(package));
    return nullptr;
  }
  return pkg->Build(component);
}

UiObjectPtr UiPackage::CreateObjectFromURL(std::string_view url) {
  std::string package, item;
  if (!SplitURL(url, package, item)) {
    LogError("UI地址无效：" + std::string(url));
    return nullptr;
  }
  return CreateObject(package, item);
}

// Each kind of component and each type of child is one row of a table: its name in the package and
// the builder of its object.
struct UiPackage::Builders {
  // What a child's builder reads from: the child's definition and the package its images and
  // components come from ("pkg").
  struct Child {
    PackageReader& r;
    UiPackage& source;
  };
  struct ComponentKind {
    std::string_view name;
    UiObjectPtr (*make)();
    bool opaque;  // whether its own rectangle catches touches by default
    // The kind's own keys, read after the children, transitions and gears; may be null.
    void (*configure)(UiComponent& com, PackageReader& r);
  };
  struct ChildType {
    std::string_view name;
    UiObjectPtr (*build)(Child& c);
  };

  template <class T>
  static UiObjectPtr Make() {
    return std::make_shared<T>();
  }

  static void ConfigureLabel(UiComponent& com, PackageReader& r) {
    auto& label = static_cast<UiLabel&>(com);
    if (r.Has("title")) label.SetText(r.Str("title"));
    if (r.Has("icon")) label.SetIcon(r.Str("icon"));
  }

  static void ConfigureButton(UiComponent& com, PackageReader& r) {
    auto& button = static_cast<UiButton&>(com);
    button.mode = r.Enum(
        "mode", {{"common", ButtonMode::Common}, {"check", ButtonMode::Check}, {"radio", ButtonMode::Radio}},
        ButtonMode::Common);
    button.downScale = r.Num("downScale", button.downScale, kFactor);
    button.Setup();
    ConfigureLabel(com, r);
  }

  static void ConfigureProgress(UiComponent& com, PackageReader& r) {
    auto& bar = static_cast<UiProgressBar&>(com);
    bar.Setup();
    bar.titleType = r.Enum("titleType",
                           {{"percent", ProgressTitle::Percent},
                            {"value", ProgressTitle::Value},
                            {"valueAndMax", ProgressTitle::ValueAndMax}},
                           ProgressTitle::Percent);
    bar.SetMin(r.Num("min", 0));
    bar.SetMax(r.Num("max", 100));
    bar.SetValue(r.Num("value", 0));
  }

  static constexpr ComponentKind kComponentKinds[] = {
      {"component", Make<UiComponent>, false, nullptr},
      {"button", Make<UiButton>, true, ConfigureButton},
      {"label", Make<UiLabel>, false, ConfigureLabel},
      {"progress", Make<UiProgressBar>, false, ConfigureProgress},
  };

  static UiObjectPtr Image(Child& c) {
    const std::string name = c.r.Str("image");
    ImageItemPtr item = c.source.GetImage(name);
    if (!item) c.r.Report("UI图片不存在：" + c.source.name_ + "/" + name + " " + c.r.path());
    auto image = UiImage::Create(item);
    if (auto col = c.r.ColorOf("color")) image->SetColor(*col);
    return image;
  }

  static UiObjectPtr Text(Child& c) {
    PackageReader& r = c.r;
    auto text = UiText::Create();
    text->SetAutoSize(AutoSize::None);
    text->SetFontSize(r.Num("size", 24, kFontSize));
    text->SetBold(r.Flag("bold", false));
    if (auto col = r.ColorOf("color")) text->SetColor(*col);
    text->SetAlign(r.Enum("align", kAlignH, AlignH::Left), r.Enum("valign", kAlignV, AlignV::Top));
    const float outline = r.Num("outline", 0, kOutline);
    const auto outlineColor = r.ColorOf("outlineColor");
    if (outline > 0) text->SetOutline(outline, outlineColor.value_or(Color{0, 0, 0, 255}));
    text->SetWrap(r.Flag("wrap", false));
    text->SetSize(r.Num("w", 0, kCoordinate), r.Num("h", 0, kCoordinate));
    const std::string plain = r.Str("text");
    if (r.Has("mtext")) {
      text->textKey = r.Str("mtext");
      text->SetText(Localize(text->textKey));
    } else {
      text->SetText(plain);
    }
    text->SetAutoSize(r.Enum("autoSize",
                             {{"none", AutoSize::None},
                              {"both", AutoSize::Both},
                              {"height", AutoSize::Height},
                              {"shrink", AutoSize::Shrink}},
                             r.Has("w") ? AutoSize::None : AutoSize::Both));
    return text;
  }

  static UiObjectPtr Graph(Child& c) {
    PackageReader& r = c.r;
    auto graph = UiGraph::Create();
    graph->SetShape(r.Enum(
        "shape", {{"rect", Shape::Rect}, {"ellipse", Shape::Ellipse}, {"none", Shape::None}}, Shape::Rect));
    if (const json* f = r.Raw("fill")) {
      const bool gradient = f->is_array() && f->size() == 2;
      const auto top = gradient ? ColorOfValue((*f)[0]) : ColorOfValue(*f);
      const auto bottom = gradient ? ColorOfValue((*f)[1]) : top;
      if (!top || !bottom) r.WrongType("fill", "颜色 \"#RRGGBBAA\" 或两个颜色");
      if (gradient) {
        graph->SetFill(top.value_or(graph->fillTop()), bottom.value_or(graph->fillTop()));
      } else if (top) {
        graph->SetColor(*top);
      }
    }
    graph->SetRadius(r.Num("radius", 0, kCoordinate));
    graph->SetLine(r.Num("line", 0, kCoordinate), r.ColorOf("lineColor").value_or(graph->lineColor()));
    return graph;
  }

  static UiObjectPtr Loader(Child& c) {
    PackageReader& r = c.r;
    auto loader = UiLoader::Create();
    loader->fill = r.Enum(
        "fill",
        {{"none", LoaderFill::None}, {"scale", LoaderFill::Scale}, {"scaleFree", LoaderFill::ScaleFree}},
        LoaderFill::Scale);
    loader->alignH = r.Enum("align", kAlignH, AlignH::Center);
    loader->alignV = r.Enum("valign", kAlignV, AlignV::Middle);
    std::string url = r.Str("url");
    if (!url.empty() && url.rfind("ui://", 0) != 0) url = "ui://" + c.source.name_ + "/" + url;
    if (!url.empty()) loader->SetIcon(url);
    return loader;
  }

  static UiObjectPtr Component(Child& c) {
    if (UiObjectPtr object = c.source.Build(c.r.Str("component"))) return object;
    // A placeholder keeps the rest of the view intact; what the child sets cannot be checked.
    c.r.KnowAll();
    return UiComponent::Create();
  }

  static UiObjectPtr List(Child& c) {
    PackageReader& r = c.r;
    auto list = UiList::Create();
    std::string item = r.Str("item");
    if (!item.empty() && item.rfind("ui://", 0) != 0) item = "ui://" + c.source.name_ + "/" + item;
    list->defaultItem = item;
    list->layout = r.Enum(
        "layout", {{"column", ListLayout::Column}, {"row", ListLayout::Row}, {"flow", ListLayout::Flow}},
        ListLayout::Column);
    list->gap = r.Num("gap", 0, kCoordinate);
    list->columnGap = r.Num("columnGap", 0, kCoordinate);
    list->scrollable = r.Enum("scroll", {{"vertical", true}, {"horizontal", true}, {"none", false}}, true);
    return list;
  }

  static constexpr ChildType kChildTypes[] = {
      {"image", Image},   {"text", Text},           {"graph", Graph},
      {"loader", Loader}, {"component", Component}, {"list", List},
  };

  static void ApplyComponent(UiPackage& pkg, UiComponent& com, const ComponentKind& kind, PackageReader& r);
  static void ApplyCommon(UiObject& object, PackageReader& r);
};

UiObjectPtr UiPackage::Build(std::string_view component) {
  auto it = components_.find(component);
  if (it == components_.end()) {
    Error("UI组件不存在：" + name_ + "/" + std::string(component));
    return nullptr;
  }
  const std::string path = name_ + "/" + std::string(component);
  const std::vector<std::string>& chain = Builds().chain;
  if (auto loop = std::find(chain.begin(), chain.end(), path); loop != chain.end()) {
    LogOnce("UI组件循环包含：" + LoopOf({loop, chain.end()}));
    return nullptr;
  }
  if (chain.size() > kMaxDepth) {
    Error("UI组件嵌套过深：" + path);
    return nullptr;
  }
  const bool quiet = !checked_.emplace(component).second;
  PackageReader r(it->second, path, quiet);
  if (!it->second.is_object()) return nullptr;  // the reader has said so
  BuildScope scope(path);
  if (!TakeObject()) return nullptr;
  const Builders::ComponentKind* kind = &Builders::kComponentKinds[0];
  const std::string kindName = r.Str("kind", "component");
  auto found = std::find_if(std::begin(Builders::kComponentKinds), std::end(Builders::kComponentKinds),
                            [&](const Builders::ComponentKind& k) { return k.name == kindName; });
  if (found != std::end(Builders::kComponentKinds))
    kind = found;
  else
    r.UnknownValue("kind", kindName);
  UiObjectPtr object = kind->make();
  object->name = std::string(component);
  Builders::ApplyComponent(*this, static_cast<UiComponent&>(*object), *kind, r);
  r.ReportUnknownKeys();
  // A view cut short by the budget is no view: the whole build fails.
  if (scope.outermost() && Builds().overBudget) return nullptr;
  return object;
}

void UiPackage::Builders::ApplyComponent(UiPackage& pkg, UiComponent& com, const ComponentKind& kind,
                                         PackageReader& r) {
  try {
    if (auto size = r.Pair("size", kCoordinate)) com.SetSize(size->x, size->y);
    if (auto pivot = r.Pair("pivot", kFactor)) com.SetPivot(pivot->x, pivot->y);
    com.opaque = r.Flag("opaque", kind.opaque);
    com.clip = r.Flag("clip", false);
    if (!r.Flag("mirror", true)) com.mirror = Mirror::Off;
    if (const json* controllers = r.Array("controllers")) {
      for (size_t i = 0; i < controllers->size(); ++i) {
        PackageReader c = r.Nested((*controllers)[i], ".controllers" + Index(i));
        auto controller = std::make_unique<Controller>(c.Str("name"), c.Strings("pages"));
        Controller* added = com.AddController(std::move(controller));
        added->SetSelectedIndex(c.Int("selected", 0));
        c.ReportUnknownKeys();
      }
    }
    if (const json* children = r.Array("children")) {
      for (size_t i = 0; i < children->size(); ++i)
        if (UiObjectPtr built = pkg.BuildChild((*children)[i], i, r)) com.AddChild(std::move(built));
    }
    if (const json* transitions = r.Array("transitions")) {
      for (size_t i = 0; i < transitions->size(); ++i) {
        const json& t = (*transitions)[i];
        if (t.is_string()) {
          const std::string name = t.get<std::string>();
          auto shared = pkg.sharedTransitions_.find(name);
          if (shared == pkg.sharedTransitions_.end()) {
            r.Report("UI动效不存在：" + r.path() + " " + name);
            continue;
          }
          com.AddTransition(std::make_unique<Transition>(name, shared->second));
          continue;
        }
        PackageReader own = r.Nested(t, ".transitions" + Index(i));
        const std::string name = own.Str("name");
        const json* items = own.Array("items");
        own.ReportUnknownKeys();
        if (!items && own.Has("items")) continue;
        com.AddTransition(std::make_unique<Transition>(
            name, items ? ParseItems(*items, own, ".items") : std::vector<TransitionItem>{}));
      }
    }
    // Gears take the look of each controller's starting page.
    for (const auto& c : com.controllers())
      for (const auto& child : com.children()) child->ApplyGears(*c);
    if (kind.configure) kind.configure(com, r);
  } catch (const std::exception& e) {
    r.Report("UI组件格式错误：" + r.path() + " (" + e.what() + ")");
    r.KnowAll();  // the keys after the fault were not read, not unknown
  }
}

UiObjectPtr UiPackage::BuildChild(const json& c, size_t index, PackageReader& parent) {
  if (!TakeObject()) return nullptr;
  // A child is named in paths by its name, or by its place among its parent's children.
  const auto name = c.is_object() ? c.find("name") : json::const_iterator();
  const bool named =
      c.is_object() && name != c.end() && name->is_string() && !name->get_ref<const std::string&>().empty();
  PackageReader r = parent.Nested(c, "/" + (named ? name->get<std::string>() : Index(index)));
  UiPackage* source = this;
  if (r.Has("pkg")) {
    const std::string pkg = r.Str("pkg");
    source = GetByName(pkg);
    if (!source) source = AddPackage("UI/" + pkg);
    if (!source) return nullptr;
  }
  const std::string type = r.Str("type");
  auto found = std::find_if(std::begin(Builders::kChildTypes), std::end(Builders::kChildTypes),
                            [&](const Builders::ChildType& t) { return t.name == type; });
  if (found == std::end(Builders::kChildTypes)) {
    if (r.Has("type"))
      r.UnknownValue("type", type);
    else
      r.Missing("type");
    return nullptr;
  }
  Builders::Child scope{r, *source};
  UiObjectPtr object = found->build(scope);
  Builders::ApplyCommon(*object, r);
  r.ReportUnknownKeys();
  return object;
}

// The fields every child has, and those of the object it turned out to be (a button's title, a
// list's items).
void UiPackage::Builders::ApplyCommon(UiObject& object, PackageReader& r) {
  object.name = r.Str("name");
  if (r.Has("w") || r.Has("h"))
    object.SetSize(r.Num("w", object.width(), kCoordinate), r.Num("h", object.height(), kCoordinate));
  object.SetXY(r.Num("x", 0, kCoordinate), r.Num("y", 0, kCoordinate));
  if (auto pivot = r.Pair("pivot", kFactor)) object.SetPivot(pivot->x, pivot->y);
  if (auto scale = r.Pair("scale", kFactor)) object.SetScale(scale->x, scale->y);
  object.SetRotation(r.Num("rotation", 0));
  object.SetAlpha(r.Num("alpha", 1));
  object.SetVisible(r.Flag("visible", true));
  object.SetTouchable(r.Flag("touchable", true));
  object.SetGrayed(r.Flag("grayed", false));
  // An instance may say otherwise than its component's file.
  if (r.Has("mirror")) object.mirror = r.Flag("mirror", true) ? Mirror::Inherit : Mirror::Off;
  if (const json* relation = r.Object("relation")) {
    PackageReader rel = r.Nested(*relation, ".relation");
    object.relationX = rel.Enum("x", kRelationX, RelationX::Left);
    object.relationY = rel.Enum("y", kRelationY, RelationY::Top);
    rel.ReportUnknownKeys();
  }
  if (auto* label = dynamic_cast<UiLabel*>(&object)) {
    const std::string title = r.Str("title");
    if (r.Has("mtitle")) {
      label->textKey = r.Str("mtitle");
      label->SetText(Localize(label->textKey));
    } else if (r.Has("title")) {
      label->SetText(title);
    }
    if (r.Has("icon")) label->SetIcon(r.Str("icon"));
    if (auto* button = dynamic_cast<UiButton*>(label); button && r.Has("selected"))
      button->SetSelected(r.Flag("selected", false));
  }
  if (auto* bar = dynamic_cast<UiProgressBar*>(&object)) {
    if (r.Has("max")) bar->SetMax(r.Num("max", 100));
    if (r.Has("value")) bar->SetValue(r.Num("value", 0));
  }
  if (auto* list = dynamic_cast<UiList*>(&object)) {
    if (r.Flag("virtual", false)) list->SetVirtual();
    if (r.Has("count"))
      list->SetNumItems(r.Int("count", 0, list->isVirtual() ? kVirtualListItems : kPlainListItems));
  }
  if (const json* gears = r.Object("gears")) {
    for (const auto& [controller, pages] : gears->items()) {
      PackageReader g = r.Nested(pages, ".gears." + controller);
      object.gears.push_back(ReadGear(g, controller));
    }
  }
}

void RelocalizeTree(UiObject& object) {
  if (!object.textKey.empty()) object.SetText(Localize(object.textKey));
  if (auto* com = dynamic_cast<UiComponent*>(&object))
    for (const auto& child : com->children()) RelocalizeTree(*child);
}

}  // namespace toolkit
