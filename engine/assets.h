#pragma once

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

// The assets folder does not exist, or lacks a resource that the game cannot start without. what()
// names the folder and, if the folder exists, the missing resource.
class AssetsError : public std::runtime_error {
 public:
  AssetsError(std::filesystem::path folder, const std::string& problem);
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

// The game's resources, addressed by resource path ("cfg/sound", "cfg/locales/de", "UI/Dadad").
// A resource path names a file under the assets folder, with or without one of the extensions the
// caller accepts. A file of the same resource path in the overlay folder replaces the asset.
class Assets {
 public:
  explicit Assets(std::filesystem::path root, std::optional<std::filesystem::path> overlay = std::nullopt);

  // The text of a text asset (".txt", ".tsv", ".json" or no extension); nullopt when missing.
  std::optional<std::string> LoadText(std::string_view resourcePath) const;

  // The file behind a resource path, trying the name as it is and then each extension in order,
  // first in the overlay and then in the assets folder; nullopt when none exists.
  std::optional<std::filesystem::path> Resolve(std::string_view resourcePath,
                                               std::initializer_list<std::string_view> extensions) const;

  // Throws AssetsError unless the assets folder is a folder and each of `resources` resolves as a
  // text asset does (in the overlay or the assets folder).
  void Require(std::initializer_list<std::string_view> resources) const;

  const std::filesystem::path& root() const { return root_; }

  // True for a relative path of plain names: no "..", no absolute or empty part, no backslash.
  static bool IsSafeResourcePath(std::string_view resourcePath);

 private:
  std::filesystem::path root_;
  std::optional<std::filesystem::path> overlay_;
};

// Reads a whole file; nullopt when it cannot be read.
std::optional<std::string> ReadFile(const std::filesystem::path& path);

}  // namespace engine
