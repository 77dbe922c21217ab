#include "platform/sdl_text_engine.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <compare>
#include <cstdint>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "toolkit/text_layout.h"

using toolkit::AlignH;
using toolkit::Bitmap;
using toolkit::BitmapPtr;
using toolkit::Color;
using toolkit::TextRequest;
using toolkit::TextSize;
namespace text = toolkit::text;

namespace {

// Measure lays text out at 4 pixels per design unit: widths and heights then come out in exact
// quarters of a unit, and hinting distorts them less than at one pixel per unit.
constexpr float kMeasureScale = 4;
constexpr std::size_t kLayoutCacheSize = 64;
// A bitmap side beyond this is a bad request (a runaway size or scale), not text to draw.
constexpr int kMaxBitmapSide = 8192;
// Glyph coverage doesn't depend on the size: one small font per face answers it.
constexpr int kProbePointSize = 16;
// Sizes are opened in eighths of a pixel: FreeType scales a point size by dpi / 72, so a point
// size of 8 * pixels at 9 dpi gives fractional pixel sizes through SDL_ttf's integer sizes.
constexpr int kSizeSteps = 8;
constexpr unsigned kSizeDpi = 72 / kSizeSteps;
constexpr int kMaxPixelSize = 2048;

using text::AppendUtf8;
using text::DecodeUtf8;

// The scripts one CJK font shapes alike: a Japanese line is not cut into pieces at every change
// between kanji and kana. Null for a character of no script of its own.
const char* ScriptFamily(const char* script) {
  if (!script) return nullptr;
  static constexpr std::string_view kCjk[] = {"Hani", "Hira", "Kana", "Hang", "Bopo"};
  for (std::string_view s : kCjk)
    if (s == script) return "Hani";
  return script;
}

// Which face of a CJK collection a language reads in.
enum CjkKind { kJapanese, kKorean, kSimplified, kTraditional, kCjkKinds };

CjkKind CjkKindOf(std::string_view language) {
  if (language == "Japanese") return kJapanese;
  if (language == "Korean") return kKorean;
  if (language == "ChineseTraditional") return kTraditional;
  return kSimplified;
}

// ---- Layout --------------------------------------------------------------------------------

struct Cell {
  char32_t cp;
  int run;
  int entry = 0;                 // the chain font that draws it
  const char* script = nullptr;  // ISO 15924 code; null for common and inherited characters
  const char* family = nullptr;  // ScriptFamily(script): the same pointer for scripts shaped alike
};

struct Paragraph {
  std::vector<Cell> cells;
  std::u32string cps;  // the cells' characters, what ICU reads
  int run = 0;         // the run in force where it starts: the size of an empty line
};

// A stretch of one line in one run, one font and one direction.
struct Piece {
  int run;
  int entry;
  uint8_t level;
  std::vector<char32_t> cps;  // logical order
  std::string utf8;           // what SDL_ttf shapes (visual order when shaping is unavailable)
  const char* script;
  bool rtl() const { return level & 1; }
};

struct Line {
  std::vector<Piece> pieces;  // visual order, left to right
  std::string text;           // logical order
  int run = 0;
  float top = 0, ascent = 0, height = 0, width = 0;  // design units
};

struct Layout {
  std::vector<Line> lines;
  float width = 0, height = 0;  // design units, without the outline margin
};

struct FontKey {
  int file;
  long face;
  int size8;
  int outline;
  bool synthBold;
  auto operator<=>(const FontKey&) const = default;
};

// A piece's box at some scale, in pixels: SDL_ttf's surface for it, and where its baseline sits.
struct PieceBox {
  int width = 0, height = 0;
  int ascent = 0;  // the font's ascent: the baseline's row in the surface, past `over`
  int over = 0;    // rows the glyphs rise above the ascent (SDL_ttf grows the surface upwards)
  int lineSkip = 0;
  int maxTop = 0;     // highest glyph top above the baseline
  int firstLeft = 0;  // left bearing of the leftmost glyph
};

void FreeSurface(SDL_Surface* s) {
  SDL_FreeSurface(s);
}
using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&FreeSurface)>;

// Draws the coverage of an SDL_ttf blended surface in `color` over `dst` ("over" compositing of
// unpremultiplied colours, in integers so that the result is the same everywhere).
void Composite(Bitmap& dst, SDL_Surface* src, int x0, int y0, Color color) {
  SurfacePtr converted(nullptr, &FreeSurface);
  if (src->format->format != SDL_PIXELFORMAT_ARGB8888) {
    converted.reset(SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0));
    if (!converted) return;
    src = converted.get();
  }
  if (SDL_LockSurface(src) != 0) return;
  auto& px = dst.pixels();
  const int w = dst.width(), h = dst.height();
  for (int sy = 0; sy < src->h; ++sy) {
    const int y = y0 + sy;
    if (y < 0 || y >= h) continue;
    const auto* row =
        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(src->pixels) + sy * src->pitch);
    for (int sx = 0; sx < src->w; ++sx) {
      const int x = x0 + sx;
      if (x < 0 || x >= w) continue;
      const uint32_t coverage = row[sx] >> 24;
      if (coverage == 0) continue;
      const uint32_t sa = (coverage * color.a + 127) / 255;
      if (sa == 0) continue;
      uint8_t* d = &px[(static_cast<std::size_t>(y) * w + x) * 4];
      const uint32_t da = d[3];
      const uint32_t keep = da * (255 - sa);   // destination weight, in 255ths
      const uint32_t total = sa * 255 + keep;  // resulting alpha, in 255ths
      const uint8_t sc[3] = {color.r, color.g, color.b};
      for (int k = 0; k < 3; ++k)
        d[k] = static_cast<uint8_t>((sc[k] * sa * 255 + d[k] * keep + total / 2) / total);
      d[3] = static_cast<uint8_t>((total + 127) / 255);
    }
  }
  SDL_UnlockSurface(src);
}

std::mutex gTtfMutex;
int gTtfUsers = 0;

// A font file's bytes, mapped into memory once and shared by every face and size opened from it:
// FreeType and HarfBuzz then read its tables where they lie instead of each opening reading and
// copying its own.
// The tags font files begin with: TrueType, OpenType with CFF outlines, old Apple TrueType, a
// collection, and the two web font wrappers FreeType reads.
bool LooksLikeFont(const char head[4]) {
  static constexpr char kTags[][4] = {{0, 1, 0, 0},         {'O', 'T', 'T', 'O'}, {'t', 'r', 'u', 'e'},
                                      {'t', 't', 'c', 'f'}, {'w', 'O', 'F', 'F'}, {'w', 'O', 'F', '2'}};
  for (const auto& tag : kTags)
    if (std::memcmp(head, tag, 4) == 0) return true;
  return false;
}

class FontBytes {
 public:
  // The bytes of the font file `path`; null with `problem` set when it cannot be read or does not
  // begin as a font file does, and null without a problem when it cannot be mapped (it is then
  // opened by its path).
  static std::shared_ptr<const FontBytes> Map(const std::string& path, std::string& problem) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      problem = std::strerror(errno);
      return nullptr;
    }
    struct stat st {};
    void* data = MAP_FAILED;
    if (fstat(fd, &st) == 0 && st.st_size >= 4 && st.st_size <= INT_MAX)
      data = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    char head[4] = {};
    const bool headRead =
        data != MAP_FAILED ? (std::memcpy(head, data, 4), true) : pread(fd, head, 4, 0) == 4;
    close(fd);
    if (!headRead || !LooksLikeFont(head)) {
      if (data != MAP_FAILED) munmap(data, static_cast<size_t>(st.st_size));
      problem = "not a font file";
      return nullptr;
    }
    if (data == MAP_FAILED) return nullptr;
    return std::shared_ptr<const FontBytes>(new FontBytes(data, static_cast<size_t>(st.st_size)));
  }
  ~FontBytes() { munmap(data_, size_); }
  FontBytes(const FontBytes&) = delete;
  FontBytes& operator=(const FontBytes&) = delete;

  // A stream over the bytes for TTF_Open*RW, which closes it with the font.
  SDL_RWops* Stream() const { return SDL_RWFromConstMem(data_, static_cast<int>(size_)); }

 private:
  FontBytes(void* data, size_t size) : data_(data), size_(size) {}
  void* data_;
  size_t size_;
};

}  // namespace

// ---- The engine ----------------------------------------------------------------------------

struct SdlTextEngine::Impl {
  struct File {
    std::string path;
    std::shared_ptr<const FontBytes> bytes;  // null: opened by its path
    bool ok = false;
    long faces = 1;
    bool familiesRead = false;
    std::vector<std::string> families;
    std::array<long, kCjkKinds> faceByKind{-1, -1, -1, -1};
  };
  struct Entry {
    int regular;
    int bold;  // -1: emboldened regular
  };
  struct FontRef {
    int file;
    long face;
    bool synthBold;
  };
  using FontList = std::list<std::pair<FontKey, TTF_Font*>>;
  using LayoutList = std::list<std::pair<std::string, std::shared_ptr<const Layout>>>;

  Log log;
  // The fonts' faces are opened on first use, not when the engine is made: a game's start-up
  // does not wait for them before its window opens. Until then the chain waits here.
  std::vector<Entry> pending;
  bool started = false;
  void Start();
  bool ttfReady = false;
  std::vector<File> files;
  std::vector<Entry> chain;
  std::map<std::pair<int, long>, TTF_Font*> probes;
  FontList fonts;  // most recently used first
  std::map<FontKey, FontList::iterator> fontIndex;
  LayoutList layouts;
  std::map<std::string, LayoutList::iterator> layoutIndex;
  int shaping = -1;  // whether HarfBuzz joins Arabic here: checked at start, -1 without SDL_ttf
  // The Unicode side of the layout, kept between texts: the paragraph being laid out, the line
  // breakers by locale, and buffers.
  text::BidiParagraph bidi;
  std::map<std::string, std::unique_ptr<text::TextBreaks>> breakers;
  std::vector<uint8_t> lineLevels;
  std::vector<std::size_t> charEnds;
  static constexpr uint8_t kNoLevelYet = 0xFE;

  void Say(const std::string& line) {
    if (log) log(line);
  }

  // A face of `file` at `pointSize` (at `dpi`, or SDL_ttf's own 72 for 0), from its mapped bytes.
  static TTF_Font* Open(const File& file, int pointSize, long face, unsigned dpi) {
    if (file.bytes) {
      SDL_RWops* stream = file.bytes->Stream();
      if (!stream) return nullptr;
      return dpi ? TTF_OpenFontIndexDPIRW(stream, 1, pointSize, face, dpi, dpi)
                 : TTF_OpenFontIndexRW(stream, 1, pointSize, face);
    }
    return dpi ? TTF_OpenFontIndexDPI(file.path.c_str(), pointSize, face, dpi, dpi)
               : TTF_OpenFontIndex(file.path.c_str(), pointSize, face);
  }

  // Maps a file once and looks at its header to see that it is a font; reports it otherwise. Its
  // faces are opened on first use (Start).
  int AddFile(const std::string& path) {
    for (std::size_t i = 0; i < files.size(); ++i)
      if (files[i].path == path) return files[i].ok ? static_cast<int>(i) : -1;
    File f;
    f.path = path;
    if (ttfReady) {
      std::string problem;
      f.bytes = FontBytes::Map(path, problem);
      f.ok = problem.empty();
      if (!f.ok) Say("SdlTextEngine: cannot open font file '" + path + "': " + problem);
    }
    files.push_back(std::move(f));
    return files.back().ok ? static_cast<int>(files.size() - 1) : -1;
  }

  // Opens the first face of a file that looked like a font; reports it and lets it go otherwise.
  void OpenFile(int index) {
    File& f = files[index];
    TTF_Font* font = Open(f, kProbePointSize, 0, 0);
    if (font) {
      f.faces = std::max(1L, TTF_FontFaces(font));
      probes[{index, 0}] = font;
    } else {
      f.ok = false;
      f.bytes.reset();
      Say("SdlTextEngine: cannot open font file '" + f.path + "': " + TTF_GetError());
    }
  }

  // The face of a collection that suits `kind`, found by its family name ("Noto Sans CJK JP").
  long FaceFor(int file, CjkKind kind) {
    File& f = files[file];
    if (f.faces <= 1) return 0;
    if (f.faceByKind[kind] >= 0) return f.faceByKind[kind];
    if (!f.familiesRead) {
      f.familiesRead = true;
      for (long i = 0; i < f.faces; ++i) {
        TTF_Font* font = Open(f, kProbePointSize, i, 0);
        const char* family = font ? TTF_FontFaceFamilyName(font) : nullptr;
        f.families.push_back(family ? family : "");
        if (font) TTF_CloseFont(font);
      }
    }
    static constexpr const char* kSuffix[kCjkKinds] = {" JP", " KR", " SC", " TC"};
    const std::string_view suffix = kSuffix[kind];
    long face = 0;
    for (long i = 0; i < static_cast<long>(f.families.size()); ++i) {
      const std::string& name = f.families[i];
      if (name.size() >= suffix.size() &&
          name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
          name.find("Mono") == std::string::npos) {
        face = i;
        break;
      }
    }
    f.faceByKind[kind] = face;
    return face;
  }

  FontRef Resolve(int entry, bool bold, CjkKind kind) {
    const Entry& e = chain[entry];
    const int file = bold && e.bold >= 0 ? e.bold : e.regular;
    return {file, FaceFor(file, kind), bold && e.bold < 0};
  }

  TTF_Font* Probe(int file, long face) {
    auto it = probes.find({file, face});
    if (it != probes.end()) return it->second;
    TTF_Font* font = Open(files[file], kProbePointSize, face, 0);
    probes[{file, face}] = font;  // a face that fails to open provides nothing
    return font;
  }

  bool Provides(int entry, bool bold, CjkKind kind, char32_t cp) {
    const FontRef ref = Resolve(entry, bold, kind);
    TTF_Font* font = Probe(ref.file, ref.face);
    return font && TTF_GlyphIsProvided32(font, cp) != 0;
  }

  // The sized font, from the cache or freshly opened; the least recently used one is closed to
  // keep at most kMaxOpenFonts open. The pointer is good until the next call.
  TTF_Font* Sized(const FontRef& ref, float pixelSize, int outline) {
    const int size8 =
        static_cast<int>(std::lround(std::clamp(pixelSize, 1.0f, float(kMaxPixelSize)) * kSizeSteps));
    const FontKey key{ref.file, ref.face, size8, outline, ref.synthBold};
    auto it = fontIndex.find(key);
    if (it != fontIndex.end()) {
      fonts.splice(fonts.begin(), fonts, it->second);
      return it->second->second;
    }
    TTF_Font* font = Open(files[ref.file], size8, ref.face, kSizeDpi);
    if (font) {
      // Light hinting fits glyphs to the pixel grid vertically only, so advances (HarfBuzz's,
      // unhinted) grow in proportion to the size and Measure agrees with Render at any scale.
      TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
      if (ref.synthBold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
      if (outline > 0) TTF_SetFontOutline(font, outline);
    }
    fonts.emplace_front(key, font);
    fontIndex[key] = fonts.begin();
    while (fonts.size() > kMaxOpenFonts) {
      if (fonts.back().second) TTF_CloseFont(fonts.back().second);
      fontIndex.erase(fonts.back().first);
      fonts.pop_back();
    }
    return font;
  }

  // ---- Pieces at a scale ----

  struct Context {
    const TextRequest& request;
    CjkKind kind;
  };

  static void Orient(TTF_Font* font, const Piece& piece) {
    TTF_SetFontDirection(font, piece.rtl() ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
    TTF_SetFontScriptName(font, piece.script ? piece.script : "Zyyy");
  }

  TTF_Font* PieceFont(const Context& ctx, const Piece& piece, float scale, int outline) {
    return Sized(Resolve(piece.entry, ctx.request.bold, ctx.kind), ctx.request.runs[piece.run].size * scale,
                 outline);
  }

  int PieceWidth(const Context& ctx, const Piece& piece, float scale) {
    TTF_Font* font = PieceFont(ctx, piece, scale, 0);
    if (!font) return 0;
    Orient(font, piece);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, piece.utf8.c_str(), &w, &h) != 0) return 0;
    return w;
  }

  PieceBox Box(const Context& ctx, const Piece& piece, float scale) {
    PieceBox box;
    TTF_Font* font = PieceFont(ctx, piece, scale, 0);
    if (!font) return box;
    Orient(font, piece);
    if (TTF_SizeUTF8(font, piece.utf8.c_str(), &box.width, &box.height) != 0) return {};
    box.ascent = TTF_FontAscent(font);
    box.lineSkip = TTF_FontLineSkip(font);
    // SDL_ttf moves the baseline down when a glyph rises above the ascent (stacked Vietnamese
    // marks); the glyphs' own tops tell by how much.
    box.maxTop = INT_MIN;
    for (char32_t cp : piece.cps) {
      int minx, maxx, miny, maxy, advance;
      if (TTF_GlyphMetrics32(font, cp, &minx, &maxx, &miny, &maxy, &advance) == 0)
        box.maxTop = std::max(box.maxTop, maxy);
    }
    if (box.maxTop == INT_MIN) box.maxTop = 0;
    box.over = std::max(0, box.maxTop - box.ascent);
    const char32_t leftmost = piece.rtl() ? piece.cps.back() : piece.cps.front();
    int minx, maxx, miny, maxy, advance;
    if (TTF_GlyphMetrics32(font, leftmost, &minx, &maxx, &miny, &maxy, &advance) == 0) box.firstLeft = minx;
    return box;
  }

  // ---- Building a layout ----

  // The request's text cut into paragraphs at line breaks (and paragraph separators), without
  // control characters, each character with its font.
  std::vector<Paragraph> Paragraphs(const TextRequest& request, CjkKind kind) {
    std::vector<Paragraph> pars(1);
    bool first = true;
    std::u32string cps;
    for (std::size_t r = 0; r < request.runs.size(); ++r) {
      const auto& run = request.runs[r];
      if (!(run.size > 0) || !std::isfinite(run.size)) continue;  // a run without a size shows nothing
      if (first) pars.back().run = static_cast<int>(r), first = false;
      cps.clear();
      DecodeUtf8(run.text, cps);
      for (char32_t cp : cps) {
        if (cp == '\n' || cp == 0x2029) {
          pars.emplace_back().run = static_cast<int>(r);
          continue;
        }
        if (cp == '\t') cp = ' ';
        if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) continue;
        const char* script = text::ScriptOf(cp);
        pars.back().cells.push_back({cp, static_cast<int>(r), 0, script, ScriptFamily(script)});
        pars.back().cps.push_back(cp);
      }
    }
    if (first) return {};
    for (Paragraph& p : pars) AssignFonts(p, request.bold, kind);
    return pars;
  }

  // The first font of the chain with the glyph. Marks, spaces, punctuation and digits stay in
  // the font of the character before them when it has them, so that a stretch of Arabic or CJK
  // is not cut up by the spaces and commas of the Latin font ahead in the chain.
  void AssignFonts(Paragraph& p, bool bold, CjkKind kind) {
    int prev = -1;
    for (Cell& c : p.cells) {
      int entry = -1;
      if (prev >= 0 && !text::IsStrong(c.cp) && Provides(prev, bold, kind, c.cp)) entry = prev;
      for (int e = 0; entry < 0 && e < static_cast<int>(chain.size()); ++e)
        if (Provides(e, bold, kind, c.cp)) entry = e;
      // No font has it: the font before (or the first) draws its missing-glyph box.
      if (entry < 0) entry = prev >= 0 ? prev : 0;
      c.entry = entry;
      prev = entry;
    }
  }

  // The line breaker of a language's rules, made on first use.
  text::TextBreaks& Breaks(std::string_view language) {
    const std::string locale(text::LocaleOf(language));
    auto it = breakers.find(locale);
    if (it == breakers.end()) it = breakers.emplace(locale, std::make_unique<text::TextBreaks>(locale)).first;
    return *it->second;
  }

  // The pieces of cells [b, e) of the paragraph `bidi` holds, in logical order: a new piece where
  // the run, the font, the embedding level or the script changes. The levels are the line's, so
  // spaces ending it take the paragraph's direction.
  std::vector<Piece> LogicalPieces(const Paragraph& p, std::size_t b, std::size_t e) {
    const bool uniform = bidi.Uniform();  // the common case: no levels to look up
    if (!uniform) {
      bidi.LineLevels(b, e, lineLevels);
      // A character the bidi algorithm removes draws nothing: it goes with its neighbours' piece.
      for (std::size_t i = 0; i < lineLevels.size(); ++i)
        if (lineLevels[i] == text::kRemovedLevel) lineLevels[i] = i > 0 ? lineLevels[i - 1] : kNoLevelYet;
      for (std::size_t i = lineLevels.size(); i-- > 0;)
        if (lineLevels[i] == kNoLevelYet)
          lineLevels[i] = i + 1 < lineLevels.size() ? lineLevels[i + 1] : bidi.ParagraphLevel();
    }
    std::vector<Piece> pieces;
    const char* family = nullptr;  // the script family of the last piece, once it has one
    for (std::size_t i = b; i < e; ++i) {
      const Cell& c = p.cells[i];
      const uint8_t level = uniform ? bidi.ParagraphLevel() : lineLevels[i - b];
      if (pieces.empty() || pieces.back().run != c.run || pieces.back().entry != c.entry ||
          pieces.back().level != level || (c.family && family && c.family != family)) {
        pieces.push_back({c.run, c.entry, level, {}, {}, nullptr});
        family = nullptr;
      }
      Piece& piece = pieces.back();
      piece.cps.push_back(c.cp);
      if (!piece.script) piece.script = c.script, family = c.family;
    }
    for (Piece& piece : pieces) {
      if (piece.rtl() && shaping == 0) {
        // No shaper to order the glyphs: put the characters in visual order ourselves, each
        // with its marks after it, and mirror brackets.
        Breaks({}).CharacterEnds({piece.cps.data(), piece.cps.size()}, charEnds);
        for (std::size_t k = charEnds.size(); k-- > 0;) {
          const std::size_t from = k > 0 ? charEnds[k - 1] : 0;
          AppendUtf8(piece.utf8, text::Mirrored(piece.cps[from]));
          for (std::size_t i = from + 1; i < charEnds[k]; ++i) AppendUtf8(piece.utf8, piece.cps[i]);
        }
      } else {
        for (char32_t cp : piece.cps) AppendUtf8(piece.utf8, cp);
      }
    }
    return pieces;
  }

  // Puts a line's pieces in visual order from their levels (rule L2).
  static void VisualOrder(std::vector<Piece>& pieces) {
    std::vector<uint8_t> levels;
    levels.reserve(pieces.size());
    for (const Piece& p : pieces) levels.push_back(p.level);
    std::vector<Piece> visual;
    visual.reserve(pieces.size());
    for (int i : text::VisualOrder(levels)) visual.push_back(std::move(pieces[i]));
    pieces = std::move(visual);
  }

  int WidthPx(const Context& ctx, const Paragraph& p, std::size_t b, std::size_t e) {
    int w = 0;
    for (const Piece& piece : LogicalPieces(p, b, e)) w += PieceWidth(ctx, piece, kMeasureScale);
    return w;
  }

  // Greedy wrapping: each line takes as many words (or CJK characters) as fit; a word wider than
  // the line on its own is cut between characters. Returns [begin, end) cell ranges, with the
  // spaces at the wrap points left out.
  std::vector<std::pair<std::size_t, std::size_t>> Wrap(const Context& ctx, const Paragraph& p, float maxPx,
                                                        text::TextBreaks& breaker) {
    const std::size_t n = p.cells.size();
    std::vector<std::pair<std::size_t, std::size_t>> lines;
    if (maxPx <= 0) {
      lines.emplace_back(0, n);
      return lines;
    }
    std::vector<std::size_t> breaks;
    breaker.LineBreaks(p.cps, breaks);
    if (breaks.empty() || breaks.back() != n) breaks.push_back(n);
    // Where each character (a letter with its marks) ends: a word cut in two is cut between them.
    // Found when a word first needs cutting.
    std::vector<std::size_t> ends;
    auto trimmed = [&](std::size_t b, std::size_t e) {
      while (e > b && text::IsWrapSpace(p.cells[e - 1].cp)) --e;
      return e;
    };
    std::size_t start = 0, next = 0;  // `next`: the first break after `start`
    if (n == 0) lines.emplace_back(0, 0);
    while (start < n) {
      while (breaks[next] <= start) ++next;
      auto fitsTo = [&](std::size_t end) {
        const std::size_t e = trimmed(start, end);
        return e == start || WidthPx(ctx, p, start, e) <= maxPx;
      };
      auto fitsUpTo = [&](std::size_t k) { return fitsTo(breaks[k]); };
      // The first word, up to the longest run of whole characters (with their marks) that fits
      // and at least one character. The search gallops from the line's start, so a line costs
      // measures of about its own length, however long the word is.
      const std::size_t limit = breaks[next];
      auto endOfChar = [&](std::size_t k) {  // the end of the character that covers cell k - 1
        if (ends.empty()) breaker.CharacterEnds(p.cps, ends);
        const auto it = std::lower_bound(ends.begin(), ends.end(), k);
        return std::min(it == ends.end() ? n : *it, limit);
      };
      std::size_t good = endOfChar(start + 1);  // taken even when it doesn't fit
      std::size_t bad = limit + 1;              // the first end known not to fit
      for (std::size_t step = 1; good < limit; step *= 2) {
        const std::size_t probe = endOfChar(std::min(good + step, limit));
        if (!fitsTo(probe)) {
          bad = probe;
          break;
        }
        good = probe;
      }
      std::size_t fitBreak = 0, fitEnd = 0;
      if (good == limit) {
        // The first word fits: the last break that fits. Widths grow with the line's end, so
        // gallop ahead, then bisect; a long paragraph is measured a few times a line instead of
        // once a word.
        std::size_t fit = next, over = breaks.size();
        for (std::size_t step = 1; fit + step < over; step *= 2) {
          if (fitsUpTo(fit + step)) {
            fit += step;
          } else {
            over = fit + step;
            break;
          }
        }
        while (over - fit > 1) {
          const std::size_t mid = fit + (over - fit) / 2;
          (fitsUpTo(mid) ? fit : over) = mid;
        }
        fitBreak = breaks[fit];
        fitEnd = trimmed(start, fitBreak);
      } else {
        // The word is wider than the line: cut it where it stops fitting.
        while (bad - good > 1) {
          std::size_t mid = endOfChar(good + (bad - good) / 2);
          if (mid >= bad) mid = endOfChar(good + 1);  // marks up to `bad`: try the next character
          if (mid >= bad) break;
          (fitsTo(mid) ? good : bad) = mid;
        }
        fitBreak = fitEnd = good;
      }
      lines.emplace_back(start, fitEnd);
      start = fitBreak;
    }
    return lines;
  }

  // Line height, baseline and width of a line at Measure's scale.
  void MeasureLine(const Context& ctx, Line& line) {
    int width = 0, ascent = 0, descent = 0, skip = 0;
    for (const Piece& piece : line.pieces) {
      const PieceBox box = Box(ctx, piece, kMeasureScale);
      width += box.width;
      ascent = std::max(ascent, box.ascent + box.over);
      descent = std::max(descent, box.height - box.ascent - box.over);
      skip = std::max(skip, box.lineSkip);
    }
    if (line.pieces.empty()) {
      // An empty line is as tall as the first font's line at its run's size.
      const FontRef ref = Resolve(0, ctx.request.bold, ctx.kind);
      if (TTF_Font* font = Sized(ref, ctx.request.runs[line.run].size * kMeasureScale, 0)) {
        skip = TTF_FontLineSkip(font);
        ascent = TTF_FontAscent(font);
      }
    }
    line.width = width / kMeasureScale;
    line.ascent = ascent / kMeasureScale;
    line.height = std::max(skip, ascent + descent) / kMeasureScale;
  }

  std::shared_ptr<const Layout> BuildLayout(const TextRequest& request) {
    auto layout = std::make_shared<Layout>();
    if (chain.empty()) return layout;
    const Context ctx{request, CjkKindOf(request.language)};
    float avail = 0;
    if (request.maxWidth > 0 && std::isfinite(request.maxWidth)) {
      const float margin = request.outline > 0 && std::isfinite(request.outline) ? 2 * request.outline : 0;
      avail = std::max(request.maxWidth - margin, 1 / kMeasureScale) * kMeasureScale;
    }
    bool anything = false;
    text::TextBreaks& breaker = Breaks(request.language);
    for (const Paragraph& p : Paragraphs(request, ctx.kind)) {
      anything = anything || !p.cells.empty();
      bidi.Resolve(p.cps, request.direction);
      for (auto [b, e] : Wrap(ctx, p, avail, breaker)) {
        Line line;
        line.run = p.run;
        line.pieces = LogicalPieces(p, b, e);
        for (std::size_t i = b; i < e; ++i) AppendUtf8(line.text, p.cells[i].cp);
        if (!line.pieces.empty()) line.run = line.pieces.front().run;
        VisualOrder(line.pieces);
        MeasureLine(ctx, line);
        layout->lines.push_back(std::move(line));
      }
    }
    if (!anything) {
      layout->lines.clear();
      return layout;
    }
    const float spacing = std::isfinite(request.lineSpacing) ? request.lineSpacing : 0;
    float y = 0;
    for (std::size_t i = 0; i < layout->lines.size(); ++i) {
      Line& line = layout->lines[i];
      if (i > 0) y += spacing;
      line.top = y;
      y += line.height;
      layout->width = std::max(layout->width, line.width);
    }
    layout->height = std::max(0.0f, y);
    return layout;
  }

  static std::string LayoutKey(const TextRequest& r) {
    std::string key;
    auto addFloat = [&key](float f) { key.append(reinterpret_cast<const char*>(&f), sizeof f); };
    for (const auto& run : r.runs) {
      addFloat(run.size);
      key += std::to_string(run.text.size());
      key += ':';
      key += run.text;
    }
    key += '|';
    addFloat(r.maxWidth);
    addFloat(r.lineSpacing);
    addFloat(r.maxWidth > 0 ? r.outline : 0);  // the outline narrows the wrapping width
    key += r.bold ? 'B' : 'r';
    key += static_cast<char>('0' + static_cast<int>(r.direction));
    key += r.language;
    return key;
  }

  std::shared_ptr<const Layout> GetLayout(const TextRequest& request) {
    std::string key = LayoutKey(request);
    auto it = layoutIndex.find(key);
    if (it != layoutIndex.end()) {
      layouts.splice(layouts.begin(), layouts, it->second);
      return it->second->second;
    }
    auto layout = BuildLayout(request);
    layouts.emplace_front(key, layout);
    layoutIndex[std::move(key)] = layouts.begin();
    if (layouts.size() > kLayoutCacheSize) {
      layoutIndex.erase(layouts.back().first);
      layouts.pop_back();
    }
    return layout;
  }

  static TextSize SizeOf(const Layout& layout, const TextRequest& request) {
    if (layout.lines.empty() || layout.width <= 0 || layout.height <= 0) return {};
    const float margin = request.outline > 0 && std::isfinite(request.outline) ? request.outline : 0;
    return {layout.width + 2 * margin, layout.height + 2 * margin};
  }

  // ---- Drawing ----

  BitmapPtr Draw(const TextRequest& request, float scale) {
    if (!(scale > 0) || !std::isfinite(scale)) return nullptr;
    const auto layout = GetLayout(request);
    const TextSize size = SizeOf(*layout, request);
    if (size.width <= 0 || size.height <= 0) return nullptr;
    const float w = std::ceil(size.width * scale), h = std::ceil(size.height * scale);
    if (w > kMaxBitmapSide || h > kMaxBitmapSide) {
      Say("SdlTextEngine: text too large to draw (" + std::to_string(static_cast<long long>(w)) + "x" +
          std::to_string(static_cast<long long>(h)) + " pixels)");
      return nullptr;
    }
    auto bitmap = std::make_shared<Bitmap>(static_cast<int>(w), static_cast<int>(h));
    const Context ctx{request, CjkKindOf(request.language)};
    const float margin = request.outline > 0 && std::isfinite(request.outline) ? request.outline : 0;
    const int outlinePx = margin > 0 ? std::max(1, static_cast<int>(std::lround(margin * scale))) : 0;
    const int marginPx = static_cast<int>(std::lround(margin * scale));
    const int inner = bitmap->width() - 2 * marginPx;

    struct Layer {
      SurfacePtr surface;
      int x, y;
      Color color;
    };
    std::vector<Layer> outlines, fills;
    for (const Line& line : layout->lines) {
      std::vector<PieceBox> boxes;
      int lineWidth = 0;
      for (const Piece& piece : line.pieces) {
        boxes.push_back(Box(ctx, piece, scale));
        lineWidth += boxes.back().width;
      }
      int x = marginPx;
      if (request.align == AlignH::Center)
        x += static_cast<int>(std::floor((inner - lineWidth) / 2.0));
      else if (request.align == AlignH::Right)
        x += inner - lineWidth;
      const int baseline = static_cast<int>(std::lround((margin + line.top + line.ascent) * scale));
      for (std::size_t i = 0; i < line.pieces.size(); ++i) {
        const Piece& piece = line.pieces[i];
        const PieceBox& box = boxes[i];
        const Color color = request.runs[piece.run].color;
        const SDL_Color opaque{color.r, color.g, color.b, 255};
        if (TTF_Font* font = PieceFont(ctx, piece, scale, 0)) {
          Orient(font, piece);
          SurfacePtr s(TTF_RenderUTF8_Blended(font, piece.utf8.c_str(), opaque), &FreeSurface);
          if (s) fills.push_back({std::move(s), x, baseline - box.ascent - box.over, color});
        }
        if (outlinePx > 0) {
          if (TTF_Font* font = PieceFont(ctx, piece, scale, outlinePx)) {
            Orient(font, piece);
            const Color oc = request.outlineColor;
            SurfacePtr s(TTF_RenderUTF8_Blended(font, piece.utf8.c_str(), SDL_Color{oc.r, oc.g, oc.b, 255}),
                         &FreeSurface);
            // SDL_ttf starts the outlined pen `outline` pixels in, and further when the stroked
            // glyphs reach past the surface's top or left: the same pen and baseline as the fill.
            const int penShift =
                std::max(0, outlinePx - box.firstLeft) + outlinePx - std::max(0, -box.firstLeft);
            const int overO = std::max(0, box.maxTop + outlinePx - box.ascent) + outlinePx;
            if (s) outlines.push_back({std::move(s), x - penShift, baseline - box.ascent - overO, oc});
          }
        }
        x += box.width;
      }
    }
    // Every outline goes under every fill, so that one glyph's outline never covers its neighbour.
    for (const Layer& l : outlines) Composite(*bitmap, l.surface.get(), l.x, l.y, l.color);
    for (const Layer& l : fills) Composite(*bitmap, l.surface.get(), l.x, l.y, l.color);
    return bitmap;
  }

  bool CheckShaping() {
    // An Arabic word joined must come out narrower than its letters on their own.
    const std::u32string word = U"سلام";
    int entry = -1;
    for (int e = 0; e < static_cast<int>(chain.size()) && entry < 0; ++e) {
      bool all = true;
      for (char32_t c : word) all = all && Provides(e, false, kSimplified, c);
      if (all) entry = e;
    }
    if (entry < 0) return false;
    TTF_Font* font = Sized(Resolve(entry, false, kSimplified), 40, 0);
    if (!font) return false;
    if (TTF_SetFontDirection(font, TTF_DIRECTION_RTL) != 0 || TTF_SetFontScriptName(font, "Arab") != 0)
      return false;
    auto width = [font](const std::u32string& s) {
      std::string u;
      for (char32_t c : s) AppendUtf8(u, c);
      int w = 0, h = 0;
      TTF_SizeUTF8(font, u.c_str(), &w, &h);
      return w;
    };
    int isolated = 0;
    for (char32_t c : word) isolated += width(std::u32string(1, c));
    return width(word) * 10 < isolated * 9;
  }
};

std::vector<SdlFontFile> SdlTextEngine::DefaultFontFiles() {
  const std::string noto = "/usr/share/fonts/truetype/noto/";
  const std::string cjk = "/usr/share/fonts/opentype/noto/";
  const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
  return {
      {noto + "NotoSans-Regular.ttf", noto + "NotoSans-Bold.ttf"},
      {noto + "NotoSansArabic-Regular.ttf", noto + "NotoSansArabic-Bold.ttf"},
      {cjk + "NotoSansCJK-Regular.ttc", cjk + "NotoSansCJK-Bold.ttc"},
      {dejavu + "DejaVuSans.ttf", dejavu + "DejaVuSans-Bold.ttf"},
  };
}

SdlTextEngine::SdlTextEngine(std::vector<SdlFontFile> fonts, Log log) : impl_(std::make_unique<Impl>()) {
  impl_->log = std::move(log);
  {
    std::lock_guard lock(gTtfMutex);
    if (gTtfUsers > 0 || TTF_Init() == 0) {
      ++gTtfUsers;
      impl_->ttfReady = true;
    } else {
      impl_->Say(std::string("SdlTextEngine: SDL_ttf failed to start: ") + TTF_GetError());
    }
  }
  for (const SdlFontFile& f : fonts) {
    const int regular = impl_->AddFile(f.regular);
    const int bold = f.bold.empty() ? -1 : impl_->AddFile(f.bold);
    if (regular >= 0) impl_->pending.push_back({regular, bold});
  }
  if (impl_->ttfReady && impl_->pending.empty()) {
    impl_->Say("SdlTextEngine: no usable font: text will not be drawn");
    impl_->started = true;  // nothing to open
  }
}

void SdlTextEngine::Impl::Start() {
  if (started) return;
  started = true;
  for (std::size_t i = 0; i < files.size(); ++i)
    if (files[i].ok) OpenFile(static_cast<int>(i));
  for (Entry e : pending) {
    if (!files[e.regular].ok) continue;
    if (e.bold >= 0 && !files[e.bold].ok) e.bold = -1;
    chain.push_back(e);
  }
  pending.clear();
  if (!ttfReady) return;
  if (chain.empty()) {
    Say("SdlTextEngine: no usable font: text will not be drawn");
    return;
  }
  shaping = CheckShaping() ? 1 : 0;
}

SdlTextEngine::~SdlTextEngine() {
  for (auto& [key, font] : impl_->fonts)
    if (font) TTF_CloseFont(font);
  for (auto& [key, font] : impl_->probes)
    if (font) TTF_CloseFont(font);
  impl_->fonts.clear();
  impl_->probes.clear();
  if (impl_->ttfReady) {
    std::lock_guard lock(gTtfMutex);
    if (--gTtfUsers == 0) TTF_Quit();
  }
}

TextSize SdlTextEngine::Measure(const TextRequest& request) {
  impl_->Start();
  return Impl::SizeOf(*impl_->GetLayout(request), request);
}

BitmapPtr SdlTextEngine::Render(const TextRequest& request, float pixelScale) {
  impl_->Start();
  return impl_->Draw(request, pixelScale);
}

int SdlTextEngine::CountMissingGlyphs(std::string_view utf8, std::string_view language, bool bold) {
  impl_->Start();
  std::u32string cps;
  DecodeUtf8(utf8, cps);
  const CjkKind kind = CjkKindOf(language);
  int missing = 0;
  for (char32_t cp : cps) {
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || text::IsIgnorable(cp)) continue;
    bool found = false;
    for (int e = 0; !found && e < static_cast<int>(impl_->chain.size()); ++e)
      found = impl_->Provides(e, bold, kind, cp);
    if (!found) ++missing;
  }
  return missing;
}

std::vector<std::string> SdlTextEngine::LineTexts(const TextRequest& request) {
  impl_->Start();
  std::vector<std::string> out;
  for (const Line& line : impl_->GetLayout(request)->lines) out.push_back(line.text);
  return out;
}

bool SdlTextEngine::ShapesArabic() {
  impl_->Start();
  return impl_->shaping == 1;
}

std::size_t SdlTextEngine::OpenFontCount() const {
  return impl_->fonts.size();
}
