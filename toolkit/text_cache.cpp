/*
 * Keeps measured and rendered texts in one map per run, bounded by a list ordered by use. Measure
 * and Render both go through Lookup, which answers a hit from the map, or asks the engine and
 * stores what it returns, dropping the entry used longest ago when the map is full. The list
 * points at keys that live inside the map, so the two have to change together. The engine is not
 * part of the key, so one run has to keep to one engine.
 */
#include "toolkit/text_cache.h"

#include <functional>
#include <list>
#include <unordered_map>

#include "engine/run_state.h"
#include "toolkit/ui_text.h"

namespace toolkit {
namespace {

constexpr size_t kCapacity = 1024;

struct Key {
  std::string text;
  std::string language;
  TextCache::Style style;
  float scale;  // 0 for a measure
};

struct KeyView {
  std::string_view text;
  std::string_view language;
  const TextCache::Style* style;
  float scale;
};

uint32_t Pack(Color c) {
  return (uint32_t{c.r} << 24) | (uint32_t{c.g} << 16) | (uint32_t{c.b} << 8) | c.a;
}

// Key and KeyView are both hashed here, because a lookup by view finds a stored key only when
// equal contents give equal hashes.
size_t HashOf(std::string_view text, std::string_view language, const TextCache::Style& s, float scale) {
  size_t h = std::hash<std::string_view>{}(text);
  auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
  mix(std::hash<std::string_view>{}(language));
  mix(std::hash<float>{}(s.size));
  mix(Pack(s.color));
  mix(s.bold);
  mix(static_cast<size_t>(s.align));
  mix(std::hash<float>{}(s.maxWidth));
  mix(std::hash<float>{}(s.outline));
  mix(Pack(s.outlineColor));
  mix(s.markup);
  mix(std::hash<float>{}(scale));
  return h;
}

// A field added to Style has to be compared here too, or two different looks would share one
// entry.
bool SameStyle(const TextCache::Style& a, const TextCache::Style& b) {
  return a.size == b.size && a.color == b.color && a.bold == b.bold && a.align == b.align &&
         a.maxWidth == b.maxWidth && a.outline == b.outline && a.outlineColor == b.outlineColor &&
         a.markup == b.markup;
}

struct Hash {
  using is_transparent = void;
  size_t operator()(const Key& k) const { return HashOf(k.text, k.language, k.style, k.scale); }
  size_t operator()(const KeyView& k) const { return HashOf(k.text, k.language, *k.style, k.scale); }
};

struct Eq {
  using is_transparent = void;
  bool operator()(const Key& a, const Key& b) const {
    return a.text == b.text && a.language == b.language && SameStyle(a.style, b.style) && a.scale == b.scale;
  }
  bool operator()(const KeyView& a, const Key& b) const {
    return a.text == b.text && a.language == b.language && SameStyle(*a.style, b.style) && a.scale == b.scale;
  }
  bool operator()(const Key& a, const KeyView& b) const { return (*this)(b, a); }
};

struct Entry {
  // Filled at scale 0 only; at other scales only the bitmap is, so a text both measured and drawn
  // takes two entries.
  TextSize size;
  BitmapPtr bitmap;
  std::list<const Key*>::iterator age;
};

struct Cache {
  std::unordered_map<Key, Entry, Hash, Eq> entries;
  // The pointers survive a rehash, since an unordered_map does not move its elements.
  std::list<const Key*> ages;  // most recently used first
};

// The run's rendered texts: they are drawn by the run's text engine.
Cache& TheCache() {
  return engine::PerRun<Cache>();
}

TextRequest RequestOf(std::string_view text, const TextCache::Style& s, std::string_view language) {
  TextRequest r;
  if (s.markup)
    r.runs = ParseMarkup(text, s.size, s.color);
  else if (!text.empty())
    r.runs.push_back({std::string(text), s.size, s.color});
  r.maxWidth = s.maxWidth;
  r.align = s.align;
  r.bold = s.bold;
  r.outline = s.outline;
  r.outlineColor = s.outlineColor;
  r.language = std::string(language);
  return r;
}

// A rendered text that can be rendered again by the same engine, should its pixels be let go.
BitmapPtr RenderWithSource(TextEngine& engine, const TextRequest& request, float scale) {
  BitmapPtr bitmap = engine.Render(request, scale);
  // The bitmap is changed only while nobody else holds it. Its source keeps a copy of the request
  // but only a reference to the engine, which must outlive it.
  if (bitmap && bitmap.use_count() == 1)
    std::const_pointer_cast<Bitmap>(bitmap)->SetSource(
        [&engine, request, scale] { return engine.Render(request, scale); });
  return bitmap;
}

Entry& Lookup(TextEngine& engine, std::string_view text, const TextCache::Style& style,
              std::string_view language, float scale) {
  Cache& c = TheCache();
  auto it = c.entries.find(KeyView{text, language, &style, scale});
  if (it != c.entries.end()) {
    c.ages.splice(c.ages.begin(), c.ages, it->second.age);  // moves the node: no allocation
    return it->second;
  }
  // Room is made before the insert: at 1024 entries one goes, and the new one brings the count
  // back to 1024.
  if (c.entries.size() >= kCapacity) {
    const Key* oldest = c.ages.back();
    c.ages.pop_back();
    c.entries.erase(*oldest);
  }
  Entry entry;
  const TextRequest request = RequestOf(text, style, language);
  if (scale == 0)
    entry.size = engine.Measure(request);
  else
    entry.bitmap = RenderWithSource(engine, request, scale);
  // Inserted only after the engine has answered, so if it throws, no half-made entry or list node
  // is left behind.
  auto [pos, added] =
      c.entries.emplace(Key{std::string(text), std::string(language), style, scale}, std::move(entry));
  c.ages.push_front(&pos->first);
  pos->second.age = c.ages.begin();
  return pos->second;
}

}  // namespace

TextSize TextCache::Measure(TextEngine& engine, std::string_view text, const Style& style,
                            std::string_view language) {
  return Lookup(engine, text, style, language, 0).size;
}

BitmapPtr TextCache::Render(TextEngine& engine, std::string_view text, const Style& style,
                            std::string_view language, float pixelScale) {
  // `pixelScale` must not be 0: that is the key of a measure, whose entry has no bitmap.
  return Lookup(engine, text, style, language, pixelScale).bitmap;
}

size_t TextCache::size() {
  return TheCache().entries.size();
}

}  // namespace toolkit
