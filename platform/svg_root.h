#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The root element of an SVG document, as the image decoder needs it: the size and the view box it
// gives, and whether it holds nothing else. Reads only the root element's tag: no SDL, no
// rasterising.
struct SvgRoot {
  std::optional<float> width, height;       // in pixels; positive and finite when given
  std::optional<std::array<float, 4>> box;  // x, y, width, height: finite, width and height positive
  // The tag holds nothing but its size, view box, namespaces and version, and is not empty
  // (`<svg .../>`): such a document can be drawn in parts by narrowing its view box.
  bool plain = true;
  size_t body = 0;  // where what follows the root element's tag begins (just after its '>')
};

// Reads the root element of `text`: the first `<svg` tag outside a comment. A width or height in
// pixels ("80", "80px") is read; one in other units ("100%", "2em") is not, and the root is not
// plain then. A view box is four numbers apart by white space or commas, its width and height
// positive; another view box is not read, and the root is not plain. Null, with why in `error`
// (when given), when the text holds no complete `<svg` tag, or its width or height is a number that
// is no size (zero, negative, infinite or not a number).
std::optional<SvgRoot> ReadSvgRoot(std::string_view text, std::string* error);

// The natural size of a document in whole pixels: its width and height when both are given, else
// its view box's size, rounded. False when the root gives neither, or the size rounds to nothing or
// past what an int holds.
bool SvgNaturalSize(const SvgRoot& root, int& width, int& height);

// The root tag of a plain document with the view box `box` (x, y, width, height) and the size of
// it: what a document drawn in parts is given in place of its own root tag. ReadSvgRoot reads back
// the same numbers.
std::string PlainSvgTag(const std::array<float, 4>& box);
