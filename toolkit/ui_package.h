#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/transition.h"
#include "toolkit/ui_object.h"
#include "toolkit/ui_services.h"

namespace toolkit {

class PackageReader;

// A UI package: components and images read from "UI/<name>" (see docs/ui-packages.md). Packages
// are added by resource path and stay until removed; components are created by package and name.
// What the package holds that the loader cannot use (an unknown key, a value of the wrong type, an
// unknown enumeration value) is logged with its path once: the package file when it is added, a
// component at its first build.
class UiPackage {
 public:
  // Adds the package at `resourcePath` ("UI/Dadad"); adding it again is harmless. Null, with an
  // error line naming it, when the package cannot be read.
  static UiPackage* AddPackage(std::string_view resourcePath);
  // Removes a package by resource path or name.
  static void RemovePackage(std::string_view resourcePathOrName);
  static UiPackage* GetByName(std::string_view name);

  // A new object of component `component`; null (with an error line) when the package or the
  // component does not exist or the component cannot be built.
  static UiObjectPtr CreateObject(std::string_view package, std::string_view component);
  // "ui://Package/Component".
  static UiObjectPtr CreateObjectFromURL(std::string_view url);
  // "ui://Package/item" (or a bare item of no package: null).
  static ImageItemPtr GetImageByURL(std::string_view url);
  static bool SplitURL(std::string_view url, std::string& package, std::string& item);

  const std::string& name() const { return name_; }
  ImageItemPtr GetImage(std::string_view item) const;
  bool HasComponent(std::string_view component) const {
    return components_.count(std::string(component)) > 0;
  }
  // The definition of a component as its file held it; null when there is none.
  const nlohmann::json* ComponentDefinition(std::string_view component) const;
  // Replaces (or adds) a component's definition, as a new file of the package would: its next
  // build reads and reports on it afresh. For tools that vary a package without writing files.
  void SetComponent(std::string_view component, nlohmann::json definition);

 private:
  struct Builders;  // the builders of each component kind and child type

  // Null, with an error line, when the component does not exist, its file holds no JSON object, it
  // includes itself (at any depth, as a child or as a list item), or it makes more objects than
  // one build may.
  UiObjectPtr Build(std::string_view component);
  UiObjectPtr BuildChild(const nlohmann::json& child, size_t index, PackageReader& parent);
  void Error(const std::string& message) const;

  std::string name_;
  std::string resourcePath_;
  std::map<std::string, ImageItemPtr, std::less<>> images_;
  std::map<std::string, nlohmann::json, std::less<>> components_;
  std::map<std::string, std::vector<TransitionItem>, std::less<>> sharedTransitions_;
  // Components built at least once: their definitions have been checked and reported on.
  std::set<std::string, std::less<>> checked_;
};

// Puts the localised text of every object that has a localisation key into it again (after the
// language changed).
void RelocalizeTree(UiObject& root);

}  // namespace toolkit
