// Fuzz target of the SVG root reader: any text either reads into a root whose sizes are positive
// and finite and whose view box is well-formed, or is refused with a reason; the natural size it
// gives is whole pixels above zero, and a plain root written again (as the strips of a large
// drawing are) reads back the same numbers. It never crashes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/svg_root.h"
#include "tests/fuzz/fuzz_run.h"

namespace {

bool Size(const std::optional<float>& v) {
  return !v || (std::isfinite(*v) && *v > 0);
}

// A size of a pixel or more that an int holds with room to spare.
bool Whole(float v) {
  return v >= 1 && v <= 1e9f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const std::optional<SvgRoot> root = ReadSvgRoot(text, &error);
  if (!root) {
    FuzzCheck(!error.empty(), "a refusal says why");
    FuzzCheck(!ReadSvgRoot(text, nullptr), "reading does not depend on whether the error is asked for");
    return 0;
  }
  FuzzCheck(error.empty(), "a root read leaves the error alone");
  FuzzCheck(Size(root->width) && Size(root->height), "a size read is positive and finite");
  if (const auto& box = root->box)
    FuzzCheck(std::isfinite((*box)[0]) && std::isfinite((*box)[1]) && Size((*box)[2]) && Size((*box)[3]),
              "a view box read is finite with a positive size");
  FuzzCheck(root->body >= 5 && root->body <= text.size() && text[root->body - 1] == '>',
            "the body begins just after the root's tag");
  const size_t open = text.rfind("<svg", root->body - 1);
  FuzzCheck(open != std::string_view::npos, "the root's tag is an <svg> tag");
  if (text[root->body - 2] == '/') FuzzCheck(!root->plain, "an empty root is not plain");

  // The natural size: the root's width and height when it gives both, else its view box's.
  std::optional<std::pair<float, float>> natural;
  if (root->width && root->height)
    natural = {*root->width, *root->height};
  else if (root->box)
    natural = {(*root->box)[2], (*root->box)[3]};
  int width = 0, height = 0;
  const bool sized = SvgNaturalSize(*root, width, height);
  FuzzCheck(sized || !natural || !Whole(natural->first) || !Whole(natural->second),
            "a root that gives a size of a pixel or more has a natural size");
  if (sized) {
    FuzzCheck(natural.has_value(), "a natural size comes from the root");
    FuzzCheck(width > 0 && height > 0, "a natural size is whole pixels above zero");
    FuzzCheck(std::fabs(natural->first - static_cast<float>(width)) <= 0.5f &&
                  std::fabs(natural->second - static_cast<float>(height)) <= 0.5f,
              "the natural size is the root's, rounded");
  }

  // The strips of a large drawing replace a plain root by one of their own: it reads back the same.
  if (root->plain && root->box) {
    const std::string doc = PlainSvgTag(*root->box) + std::string(text.substr(root->body));
    const std::optional<SvgRoot> again = ReadSvgRoot(doc, &error);
    FuzzCheck(again.has_value(), "a plain root written again is read");
    FuzzCheck(again->plain && again->box == root->box && again->width == (*root->box)[2] &&
                  again->height == (*root->box)[3],
              "a plain root written again reads back its numbers");
    FuzzCheck(doc.compare(again->body, std::string::npos, text.substr(root->body)) == 0,
              "a plain root written again keeps its body");
  }
  return 0;
}
