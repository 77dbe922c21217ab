/*
 * Finds game resources by relative path in an optional overlay folder and then in the root, and
 * reads them whole. Resolve serves both Require, which throws when the data is incomplete, and
 * LoadText, which returns nullopt for what it cannot find or read.
 */
#include "engine/assets.h"

#include <fstream>
#include <sstream>

namespace engine {

// The base class is built before folder_, so the message reads the path before it is moved.
AssetsError::AssetsError(std::filesystem::path folder, const std::string& problem)
    : std::runtime_error("the assets folder " + folder.string() + " " + problem),
      folder_(std::move(folder)) {}

Assets::Assets(std::filesystem::path root, std::optional<std::filesystem::path> overlay)
    : root_(std::move(root)), overlay_(std::move(overlay)) {}

bool Assets::IsSafeResourcePath(std::string_view p) {
  if (p.empty() || p.front() == '/' || p.find('\\') != std::string_view::npos ||
      p.find('\0') != std::string_view::npos)
    return false;
  size_t start = 0;
  // The `<=` gives a trailing slash one more pass: in "a/" the last part is empty, so the path is
  // refused.
  while (start <= p.size()) {
    size_t end = p.find('/', start);
    if (end == std::string_view::npos) end = p.size();
    std::string_view part = p.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

std::optional<std::filesystem::path> Assets::Resolve(
    std::string_view resourcePath, std::initializer_list<std::string_view> extensions) const {
  if (!IsSafeResourcePath(resourcePath)) return std::nullopt;
  auto tryIn = [&](const std::filesystem::path& base) -> std::optional<std::filesystem::path> {
    std::filesystem::path plain = base / std::filesystem::path(std::string(resourcePath));
    // With an error code, a path that cannot be examined counts as not found instead of throwing.
    std::error_code ec;
    if (std::filesystem::is_regular_file(plain, ec)) return plain;
    for (std::string_view ext : extensions) {
      std::filesystem::path withExt = plain;
      // Appends rather than replaces: "a.b" becomes "a.b.txt". The exact name is tried first, then
      // the extensions in their order.
      withExt += std::string(ext);
      if (std::filesystem::is_regular_file(withExt, ec)) return withExt;
    }
    return std::nullopt;
  };
  // The overlay is searched with all extensions first, so its "x.json" wins over a plain "x" in
  // the root.
  if (overlay_) {
    if (auto found = tryIn(*overlay_)) return found;
  }
  return tryIn(root_);
}

namespace {
const std::initializer_list<std::string_view> kTextExtensions = {".txt", ".tsv", ".json"};
}

void Assets::Require(std::initializer_list<std::string_view> resources) const {
  std::error_code ec;
  if (!std::filesystem::exists(root_, ec)) throw AssetsError(root_, "does not exist");
  if (!std::filesystem::is_directory(root_, ec)) throw AssetsError(root_, "is not a folder");
  // The overlay may supply a resource, but the root must exist either way. The first missing one
  // is named.
  for (std::string_view resource : resources)
    if (!Resolve(resource, kTextExtensions))
      throw AssetsError(root_, "lacks the game's data (" + std::string(resource) + " is missing)");
}

std::optional<std::string> Assets::LoadText(std::string_view resourcePath) const {
  auto path = Resolve(resourcePath, kTextExtensions);
  if (!path) return std::nullopt;
  return ReadFile(*path);
}

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  // An empty file yields an empty string, not nullopt: only the output stream is marked as failed,
  // and `in` is what gets tested.
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(text).str();
}

}  // namespace engine
