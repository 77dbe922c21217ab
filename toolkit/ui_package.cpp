#include "toolkit/ui_package.h"

#include <filesystem>

#include "engine/engine.h"
#include "engine/run_state.h"
#include "toolkit/transition.h"
#include "toolkit/ui_button.h"
#include "toolkit/ui_graph.h"
#include "toolkit/ui_image.h"
#include "toolkit/ui_list.h"
#include "toolkit/ui_loader.h"
#include "toolkit/ui_text.h"

namespace toolkit {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr int kMaxDepth = 32;  // components nested deeper are a loop in the package

// The packages added in this run, by path.
struct AddedPackages {
  std::map<std::string, std::unique_ptr<UiPackage>, std::less<>> byPath;
};

std::map<std::string, std::unique_ptr<UiPackage>, std::less<>>& Packages() {
  return engine::PerRun<AddedPackages>().byPath;
}

void LogError(const std::string& message) {
  if (UiServices::Get().logError) UiServices::Get().logError(message);
}

float Num(const json& j, const char* key, float fallback) {
  auto it = j.find(key);
  return it != j.end() && it->is_number() ? it->get<float>() : fallback;
}

bool Flag(const json& j, const char* key, bool fallback) {
  auto it = j.find(key);
  return it != j.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

std::string Str(const json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::optional<Vec2> Pair(const json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number())
    return std::nullopt;
  return Vec2{(*it)[0].get<float>(), (*it)[1].get<float>()};
}

std::optional<Color> ColorOf(const json& v) {
  return v.is_string() ? ParseColor(v.get<std::string>()) : std::nullopt;
}

AlignH AlignOf(const std::string& s) {
  return s == "center" ? AlignH::Center : s == "right" ? AlignH::Right : AlignH::Left;
}

AlignV VAlignOf(const std::string& s) {
  return s == "middle" ? AlignV::Middle : s == "bottom" ? AlignV::Bottom : AlignV::Top;
}

std::optional<TransitionProp> PropOf(const std::string& s) {
  static const std::pair<const char*, TransitionProp> kProps[] = {{"xy", TransitionProp::XY},
                                                                  {"x", TransitionProp::X},
                                                                  {"y", TransitionProp::Y},
                                                                  {"scale", TransitionProp::Scale},
                                                                  {"alpha", TransitionProp::Alpha},
                                                                  {"rotation", TransitionProp::Rotation},
                                                                  {"visible", TransitionProp::Visible},
                                                                  {"color", TransitionProp::Color}};
  for (auto [name, prop] : kProps)
    if (s == name) return prop;
  return std::nullopt;
}

std::optional<std::array<float, 4>> ValueOf(const json& v) {
  std::array<float, 4> out{};
  if (v.is_number())
    out[0] = v.get<float>();
  else if (v.is_boolean())
    out[0] = v.get<bool>() ? 1.0f : 0.0f;
  else if (v.is_string()) {
    auto c = ParseColor(v.get<std::string>());
    if (!c) return std::nullopt;
    out = {static_cast<float>(c->r), static_cast<float>(c->g), static_cast<float>(c->b), 0};
  } else if (v.is_array() && !v.empty() && v.size() <= 4) {
    for (size_t i = 0; i < v.size(); ++i) {
      if (!v[i].is_number()) return std::nullopt;
      out[i] = v[i].get<float>();
    }
  } else {
    return std::nullopt;
  }
  return out;
}

std::unique_ptr<Transition> ParseTransition(const std::string& name, const json& items,
                                            const std::string& where) {
  std::vector<TransitionItem> parsed;
  if (!items.is_array()) {
    LogError("UI动效格式错误：" + where + " " + name);
    return nullptr;
  }
  for (const json& it : items) {
    TransitionItem item;
    item.target = Str(it, "target");
    auto prop = PropOf(Str(it, "prop"));
    auto to = it.contains("to") ? ValueOf(it["to"]) : std::nullopt;
    if (!prop || !to) {
      LogError("UI动效格式错误：" + where + " " + name + " " + it.dump());
      continue;
    }
    item.prop = *prop;
    item.to = *to;
    if (it.contains("from")) item.from = ValueOf(it["from"]);
    item.time = Num(it, "time", 0);
    item.duration = Num(it, "duration", 0);
    item.relative = Flag(it, "relative", false);
    item.ease = EaseFromName(Str(it, "ease"));
    parsed.push_back(std::move(item));
  }
  return std::make_unique<Transition>(name, std::move(parsed));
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
    pkg->name_ = def.value("name", fs::path(path).filename().string());
    const json images = def.value("images", json::object());
    for (const auto& [item, entry] : images.items()) {
      const std::string rel = entry.is_string() ? entry.get<std::string>() : Str(entry, "file");
      if (!engine::Assets::IsSafeResourcePath(rel)) {
        LogError("UI图片路径无效：" + path + "/" + item);
        continue;
      }
      const fs::path imageFile = assets.Resolve(path + "/" + rel, {}).value_or(folder / rel);
      float w = entry.is_object() ? Num(entry, "width", 0) : 0,
            h = entry.is_object() ? Num(entry, "height", 0) : 0;
      if (w <= 0 || h <= 0) {
        int nw = 0, nh = 0;
        if (UiServices::Get().images && UiServices::Get().images->NaturalSize(imageFile.c_str(), nw, nh)) {
          w = static_cast<float>(nw);
          h = static_cast<float>(nh);
        }
      }
      std::optional<std::array<float, 4>> grid;
      if (entry.is_object() && entry.contains("scale9")) {
        auto v = ValueOf(entry["scale9"]);
        if (v) grid = *v;
      }
      pkg->images_[item] = std::make_shared<ImageItem>(pkg->name_, item, imageFile, w, h, grid);
    }
    pkg->sharedTransitions_ = def.value("transitions", json::object());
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
  return pkg->Build(component, 0);
}

UiObjectPtr UiPackage::CreateObjectFromURL(std::string_view url) {
  std::string package, item;
  if (!SplitURL(url, package, item)) {
    LogError("UI地址无效：" + std::string(url));
    return nullptr;
  }
  return CreateObject(package, item);
}

UiObjectPtr UiPackage::Build(std::string_view component, int depth) {
  auto it = components_.find(component);
  if (it == components_.end()) {
    Error("UI组件不存在：" + name_ + "/" + std::string(component));
    return nullptr;
  }
  if (depth > kMaxDepth) {
    Error("UI组件嵌套过深：" + name_ + "/" + std::string(component));
    return nullptr;
  }
  const json& def = it->second;
  const std::string kind = def.value("kind", "component");
  UiObjectPtr object;
  if (kind == "button")
    object = std::make_shared<UiButton>();
  else if (kind == "label")
    object = std::make_shared<UiLabel>();
  else if (kind == "progress")
    object = std::make_shared<UiProgressBar>();
  else
    object = std::make_shared<UiComponent>();
  object->name = std::string(component);
  ApplyComponent(*object, def, depth);
  return object;
}

void UiPackage::ApplyComponent(UiObject& object, const json& def, int depth) {
  auto& com = static_cast<UiComponent&>(object);
  const std::string where = name_ + "/" + object.name;
  try {
    if (auto size = Pair(def, "size")) com.SetSize(size->x, size->y);
    if (auto pivot = Pair(def, "pivot")) com.SetPivot(pivot->x, pivot->y);
    com.opaque = Flag(def, "opaque", dynamic_cast<UiButton*>(&com) != nullptr);
    com.clip = Flag(def, "clip", false);
    for (const json& c : def.value("controllers", json::array())) {
      std::vector<std::string> pages = c.value("pages", std::vector<std::string>{});
      auto controller = std::make_unique<Controller>(Str(c, "name"), std::move(pages));
      Controller* added = com.AddController(std::move(controller));
      added->SetSelectedIndex(c.value("selected", 0));
    }
    for (const json& child : def.value("children", json::array()))
      if (UiObjectPtr built = BuildChild(child, depth)) com.AddChild(std::move(built));
    for (const json& t : def.value("transitions", json::array())) {
      std::unique_ptr<Transition> transition;
      if (t.is_string()) {
        const std::string tname = t.get<std::string>();
        if (!sharedTransitions_.contains(tname)) {
          Error("UI动效不存在：" + where + " " + tname);
          continue;
        }
        transition = ParseTransition(tname, sharedTransitions_[tname], where);
      } else {
        transition = ParseTransition(Str(t, "name"), t.value("items", json::array()), where);
      }
      if (transition) com.AddTransition(std::move(transition));
    }
    // Gears take the look of each controller's starting page.
    for (const auto& c : com.controllers())
      for (const auto& child : com.children()) child->ApplyGears(*c);
    if (auto* button = dynamic_cast<UiButton*>(&com)) {
      const std::string mode = Str(def, "mode");
      button->mode = mode == "check"   ? ButtonMode::Check
                     : mode == "radio" ? ButtonMode::Radio
                                       : ButtonMode::Common;
      button->downScale = Num(def, "downScale", button->downScale);
      button->Setup();
    }
    if (auto* label = dynamic_cast<UiLabel*>(&com)) {
      if (def.contains("title")) label->SetText(Str(def, "title"));
      if (def.contains("icon")) label->SetIcon(Str(def, "icon"));
    }
    if (auto* bar = dynamic_cast<UiProgressBar*>(&com)) {
      bar->Setup();
      const std::string title = Str(def, "titleType");
      bar->titleType = title == "value"         ? ProgressTitle::Value
                       : title == "valueAndMax" ? ProgressTitle::ValueAndMax
                                                : ProgressTitle::Percent;
      bar->SetMin(Num(def, "min", 0));
      bar->SetMax(Num(def, "max", 100));
      bar->SetValue(Num(def, "value", 0));
    }
  } catch (const std::exception& e) {
    Error("UI组件格式错误：" + where + " (" + e.what() + ")");
  }
}

UiObjectPtr UiPackage::BuildChild(const json& c, int depth) {
  const std::string type = Str(c, "type");
  UiObjectPtr object;
  UiPackage* source = this;
  if (c.contains("pkg")) {
    source = GetByName(Str(c, "pkg"));
    if (!source) source = AddPackage("UI/" + Str(c, "pkg"));
    if (!source) return nullptr;
  }
  if (type == "image") {
    ImageItemPtr item = source->GetImage(Str(c, "image"));
    if (!item) Error("UI图片不存在：" + source->name_ + "/" + Str(c, "image"));
    auto image = UiImage::Create(item);
    if (auto col = c.contains("color") ? ColorOf(c["color"]) : std::nullopt) image->SetColor(*col);
    object = image;
  } else if (type == "text") {
    auto text = UiText::Create();
    text->SetAutoSize(AutoSize::None);
    text->SetFontSize(Num(c, "size", 24));
    text->SetBold(Flag(c, "bold", false));
    if (auto col = c.contains("color") ? ColorOf(c["color"]) : std::nullopt) text->SetColor(*col);
    text->SetAlign(AlignOf(Str(c, "align")), VAlignOf(Str(c, "valign")));
    const float outline = Num(c, "outline", 0);
    if (outline > 0)
      text->SetOutline(outline, (c.contains("outlineColor") ? ColorOf(c["outlineColor"]) : std::nullopt)
                                    .value_or(Color{0, 0, 0, 255}));
    text->SetWrap(Flag(c, "wrap", false));
    text->SetSize(Num(c, "w", 0), Num(c, "h", 0));
    if (c.contains("mtext")) {
      text->textKey = Str(c, "mtext");
      text->SetText(Localize(text->textKey));
    } else {
      text->SetText(Str(c, "text"));
    }
    const std::string autoSize = c.value("autoSize", std::string(c.contains("w") ? "none" : "both"));
    text->SetAutoSize(autoSize == "none"     ? AutoSize::None
                      : autoSize == "height" ? AutoSize::Height
                                             : AutoSize::Both);
    object = text;
  } else if (type == "graph") {
    auto graph = UiGraph::Create();
    const std::string shape = c.value("shape", std::string("rect"));
    graph->shape = shape == "ellipse" ? Shape::Ellipse : shape == "none" ? Shape::None : Shape::Rect;
    if (c.contains("fill")) {
      const json& f = c["fill"];
      if (f.is_array() && f.size() == 2) {
        graph->fillTop = ColorOf(f[0]).value_or(graph->fillTop);
        graph->fillBottom = ColorOf(f[1]).value_or(graph->fillTop);
      } else if (auto col = ColorOf(f)) {
        graph->SetColor(*col);
      }
    }
    graph->radius = Num(c, "radius", 0);
    graph->lineWidth = Num(c, "line", 0);
    if (auto col = c.contains("lineColor") ? ColorOf(c["lineColor"]) : std::nullopt) graph->lineColor = *col;
    object = graph;
  } else if (type == "loader") {
    auto loader = UiLoader::Create();
    const std::string fill = Str(c, "fill");
    loader->fill = fill == "none"        ? LoaderFill::None
                   : fill == "scaleFree" ? LoaderFill::ScaleFree
                                         : LoaderFill::Scale;
    loader->alignH = c.contains("align") ? AlignOf(Str(c, "align")) : AlignH::Center;
    loader->alignV = c.contains("valign") ? VAlignOf(Str(c, "valign")) : AlignV::Middle;
    std::string url = Str(c, "url");
    if (!url.empty() && url.rfind("ui://", 0) != 0) url = "ui://" + source->name_ + "/" + url;
    if (!url.empty()) loader->SetIcon(url);
    object = loader;
  } else if (type == "component") {
    object = source->Build(Str(c, "component"), depth + 1);
    if (!object) object = UiComponent::Create();  // a placeholder keeps the rest of the view intact
  } else if (type == "list") {
    auto list = UiList::Create();
    std::string item = Str(c, "item");
    if (!item.empty() && item.rfind("ui://", 0) != 0) item = "ui://" + source->name_ + "/" + item;
    list->defaultItem = item;
    const std::string layout = Str(c, "layout");
    list->layout = layout == "row"    ? ListLayout::Row
                   : layout == "flow" ? ListLayout::Flow
                                      : ListLayout::Column;
    list->gap = Num(c, "gap", 0);
    list->columnGap = Num(c, "columnGap", 0);
    list->scrollable = Str(c, "scroll") != "none";
    object = list;
  } else {
    Error("UI元件类型未知：" + name_ + " " + type);
    return nullptr;
  }

  object->name = Str(c, "name");
  if (c.contains("w") || c.contains("h"))
    object->SetSize(Num(c, "w", object->width()), Num(c, "h", object->height()));
  object->SetXY(Num(c, "x", 0), Num(c, "y", 0));
  if (auto pivot = Pair(c, "pivot")) object->SetPivot(pivot->x, pivot->y);
  if (auto scale = Pair(c, "scale")) object->SetScale(scale->x, scale->y);
  object->SetRotation(Num(c, "rotation", 0));
  object->SetAlpha(Num(c, "alpha", 1));
  object->SetVisible(Flag(c, "visible", true));
  object->SetTouchable(Flag(c, "touchable", true));
  object->SetGrayed(Flag(c, "grayed", false));
  if (c.contains("relation")) {
    const json& r = c["relation"];
    const std::string rx = Str(r, "x"), ry = Str(r, "y");
    object->relationX = rx == "center"  ? RelationX::Center
                        : rx == "right" ? RelationX::Right
                        : rx == "width" ? RelationX::Width
                                        : RelationX::Left;
    object->relationY = ry == "middle"   ? RelationY::Middle
                        : ry == "bottom" ? RelationY::Bottom
                        : ry == "height" ? RelationY::Height
                                         : RelationY::Top;
  }
  if (auto* label = dynamic_cast<UiLabel*>(object.get())) {
    if (c.contains("mtitle")) {
      label->textKey = Str(c, "mtitle");
      label->SetText(Localize(label->textKey));
    } else if (c.contains("title")) {
      label->SetText(Str(c, "title"));
    }
    if (c.contains("icon")) label->SetIcon(Str(c, "icon"));
    if (auto* button = dynamic_cast<UiButton*>(label); button && c.contains("selected"))
      button->SetSelected(Flag(c, "selected", false));
  }
  if (auto* bar = dynamic_cast<UiProgressBar*>(object.get())) {
    if (c.contains("max")) bar->SetMax(Num(c, "max", 100));
    if (c.contains("value")) bar->SetValue(Num(c, "value", 0));
  }
  if (auto* list = dynamic_cast<UiList*>(object.get())) {
    if (Flag(c, "virtual", false)) list->SetVirtual();
    if (c.contains("count")) list->SetNumItems(c.value("count", 0));
  }
  const json gears = c.value("gears", json::object());
  for (const auto& [controller, pages] : gears.items()) {
    Gear gear;
    gear.controller = controller;
    for (const json& v : pages.value("visible", json::array()))
      gear.visible.push_back(v.is_boolean() ? std::optional<bool>(v.get<bool>()) : std::nullopt);
    for (const json& v : pages.value("xy", json::array()))
      gear.xy.push_back(v.is_array() && v.size() == 2
                            ? std::optional<Vec2>(Vec2{v[0].get<float>(), v[1].get<float>()})
                            : std::nullopt);
    for (const json& v : pages.value("color", json::array())) gear.color.push_back(ColorOf(v));
    for (const json& v : pages.value("text", json::array()))
      gear.text.push_back(v.is_string() ? std::optional<std::string>(v.get<std::string>()) : std::nullopt);
    for (const json& v : pages.value("icon", json::array()))
      gear.icon.push_back(v.is_string() ? std::optional<std::string>(v.get<std::string>()) : std::nullopt);
    object->gears.push_back(std::move(gear));
  }
  return object;
}

void RelocalizeTree(UiObject& object) {
  if (!object.textKey.empty()) object.SetText(Localize(object.textKey));
  if (auto* com = dynamic_cast<UiComponent*>(&object))
    for (const auto& child : com->children()) RelocalizeTree(*child);
}

}  // namespace toolkit
