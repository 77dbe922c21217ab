// Fuzz target of the UI package reader. The input is a package folder written as one text: the
// text up to the first line that starts with "@@ " is package.json, and each such line starts a
// component file named by the rest of the line (letters, digits and '_' kept, at most 40; no name:
// "C<n>"). The folder is laid over the shipped assets as UI/Fuzz, so components may use the shipped
// packages too.
//
// What must hold: a package that is not JSON is refused; a refusal logs a line naming the package;
// an added package is found by its name and holds exactly the component files that are JSON (a
// file that is not logs a line naming it); every component builds, and its tree survives every
// page of its controllers, its transitions played to their end, a resize, hit tests and drawing,
// and draws only triangles whose corners exist.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "tests/fuzz/fuzz_run.h"
#include "toolkit/canvas.h"
#include "toolkit/transition.h"
#include "toolkit/ui_component.h"
#include "toolkit/ui_package.h"
#include "toolkit/ui_services.h"

namespace {

using nlohmann::json;
using namespace toolkit;

constexpr std::string_view kPath = "UI/Fuzz";

// Counts what is drawn and checks every triangle's corners.
class CheckingCanvas final : public Canvas {
 public:
  void DrawTriangles(const Bitmap*, const Vertex*, int vertexCount, const int* indices,
                     int indexCount) override {
    FuzzCheck(vertexCount >= 0 && indexCount >= 0 && indexCount % 3 == 0, "triangles come in threes");
    for (int i = 0; i < indexCount; ++i)
      FuzzCheck(indices[i] >= 0 && indices[i] < vertexCount, "a triangle's corner exists");
  }
  void PushClip(const Rect&) override { ++clips; }
  void PopClip() override {
    FuzzCheck(clips > 0, "a clip is popped only after it was pushed");
    --clips;
  }
  int width() const override { return 720; }
  int height() const override { return 1280; }
  int clips = 0;
};

// The files of the input: package.json first, then the components by name (a later file of one
// name replaces the earlier).
struct Folder {
  std::string package;
  std::map<std::string, std::string> components;
};

Folder Split(std::string_view text) {
  Folder folder;
  std::string* current = &folder.package;
  size_t start = 0;
  int unnamed = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    const size_t next = end == std::string_view::npos ? text.size() : end + 1;
    const std::string_view line = text.substr(start, next - start);
    if (line.substr(0, 3) == "@@ ") {
      std::string name;
      for (char c : line.substr(3))
        if ((std::isalnum(static_cast<unsigned char>(c)) || c == '_') && name.size() < 40) name.push_back(c);
      if (name.empty() || name == "package") name = "C" + std::to_string(unnamed++);
      current = &folder.components[name];
      current->clear();
    } else {
      current->append(line);
    }
    start = next;
  }
  return folder;
}

void Exercise(UiObject& object, int depth) {
  auto* com = dynamic_cast<UiComponent*>(&object);
  if (!com || depth > 64) return;
  for (const auto& controller : com->controllers()) {
    for (size_t page = 0; page < controller->pages().size(); ++page)
      controller->SetSelectedIndex(static_cast<int>(page));
    controller->SetSelectedIndex(0);
  }
  for (const auto& child : com->children()) Exercise(*child, depth + 1);
}

void CheckComponent(const FuzzRun& run, UiPackage& pkg, const std::string& name, const std::string& text) {
  UiObjectPtr object = UiPackage::CreateObject(pkg.name(), name);
  if (!object) {
    // A component that cannot be built (no JSON object, a loop, past the bound of objects) says so.
    FuzzCheck(run.Logged(name), "a component that does not build is named in an error line");
    return;
  }
  Exercise(*object, 0);
  if (auto* com = dynamic_cast<UiComponent*>(object.get())) {
    const json def = json::parse(text, nullptr, false);
    if (def.is_object() && def.contains("transitions") && def["transitions"].is_array()) {
      for (const json& t : def["transitions"]) {
        const std::string tname = t.is_string() ? t.get<std::string>()
                                  : t.is_object() && t.contains("name") && t["name"].is_string()
                                      ? t["name"].get<std::string>()
                                      : std::string();
        if (Transition* transition = com->GetTransition(tname)) transition->Play();
      }
    }
  }
  for (int frame = 0; frame < 20; ++frame) object->Advance(0.25f);
  object->SetSize(object->width() * 2 + 10, object->height() * 2 + 10);
  for (float p : {0.0f, 5.0f, 100.0f, 360.0f, 1279.0f}) object->HitTest({p, p});
  CheckingCanvas canvas;
  DrawContext ctx{canvas, 1, nullptr, {}, {}};
  object->Draw(ctx, Matrix{}, 1, false);
  object->Draw(ctx, Matrix{}, 0.5f, true);
  FuzzCheck(canvas.clips == 0, "every clip pushed while drawing is popped");
  object->Dispose();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Folder folder = Split(std::string_view(reinterpret_cast<const char*>(data), size));
  FuzzRun::Remove(kPath);
  FuzzRun::Write(std::string(kPath) + "/package.json", folder.package);
  for (const auto& [name, text] : folder.components)
    FuzzRun::Write(std::string(kPath) + "/" + name + ".json", text);

  FuzzRun run;
  UiServices::Get().logError = [](std::string_view line) { engine::Engine::Inst().log().Error(line); };
  UiPackage* pkg = UiPackage::AddPackage(kPath);
  if (!json::accept(folder.package)) FuzzCheck(pkg == nullptr, "a package.json that is not JSON is refused");
  if (!pkg) {
    FuzzCheck(run.Logged(kPath), "a refused package is named in an error line");
    return 0;
  }
  FuzzCheck(UiPackage::GetByName(pkg->name()) == pkg, "an added package is found by its name");
  FuzzCheck(UiPackage::AddPackage(kPath) == pkg, "adding a package again is harmless");
  for (const auto& [name, text] : folder.components) {
    const bool isJson = json::accept(text);
    FuzzCheck(pkg->HasComponent(name) == isJson, "a package holds exactly its component files that are JSON");
    if (!isJson)
      FuzzCheck(run.Logged(std::string(kPath) + "/" + name), "a component that is not JSON is named");
  }
  for (const auto& [name, text] : folder.components)
    if (pkg->HasComponent(name)) CheckComponent(run, *pkg, name, text);
  return 0;
}
