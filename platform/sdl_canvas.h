#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "toolkit/canvas.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

// The toolkit's canvas on an SDL renderer (the GPU one of the window, or the software one of an
// offscreen surface). Bitmaps are uploaded once into textures and kept while they are drawn and
// exist, within a budget of a few screens. The window's canvas (no `target`) draws from textures
// alone, so a bitmap that can make its pixels again lets them go once uploaded. On an offscreen
// surface (`target`, RGBA32, drawn by the software renderer), a bitmap copied one to one onto whole
// pixels is laid onto the surface's pixels directly: no texture, and an opaque pixel is a plain
// copy; one stretched onto an upright quad is stretched linearly straight onto them.
class SdlCanvas final : public toolkit::Canvas {
 public:
  explicit SdlCanvas(SDL_Renderer* renderer, SDL_Surface* target = nullptr);
  ~SdlCanvas() override;

  void DrawTriangles(const toolkit::Bitmap* bitmap, const toolkit::Vertex* vertices, int vertexCount,
                     const int* indices, int indexCount) override;
  void PushClip(const toolkit::Rect& pixels) override;
  void PopClip() override;
  int width() const override;
  int height() const override;

  // Frees the textures of bitmaps that are gone or not drawn for a while, and beyond the budget
  // those not drawn in this frame; call once a frame.
  void EndFrame();
  // Lets every texture go (the renderer lost them); bitmaps are uploaded again when drawn.
  void ForgetTextures();
  size_t textureCount() const { return textures_.size(); }
  size_t textureBytes() const { return textureBytes_; }

  // The textures kept, in screens of the target's size (a level screen draws about six).
  static constexpr size_t kBudgetScreens = 8;

 private:
  SDL_Texture* TextureOf(const toolkit::Bitmap& bitmap);
  void ApplyClip();
  // Lays `bitmap` onto the target when the quad copies it one to one; false otherwise.
  bool CopyOneToOne(const toolkit::Bitmap& bitmap, const toolkit::Vertex* vertices, int vertexCount,
                    const int* indices, int indexCount);

  // Lays textured triangles that are neither a copy nor one upright quad onto the target by the
  // game's own drawing; false where the renderer must draw them.
  bool DrawOwn(const toolkit::Bitmap& bitmap, const toolkit::Vertex* vertices, int vertexCount,
               const int* indices, int indexCount);
  void DrawWithRenderer(const toolkit::Bitmap* bitmap, const toolkit::Vertex* vertices, int vertexCount,
                        const int* indices, int indexCount);
  // The clip and the target's bounds in whole pixels: [left, right) x [top, bottom).
  void TargetClip(int& left, int& top, int& right, int& bottom) const;
  // Lays an upright quad of one colour onto the target, the bitmap stretched linearly as the
  // software renderer's copy stretches it; false when the quad is mirrored or reaches outside
  // its bitmap (then it is drawn as triangles). `cut`: placed as the renderer places an upright
  // quad among other triangles, its corner and size cut to whole pixels.
  bool StretchOnTarget(const toolkit::Bitmap& bitmap, const toolkit::Vertex* vertices, bool cut = false);
  struct Cached {
    SDL_Texture* texture;
    int64_t lastUsed;
    std::weak_ptr<const toolkit::Bitmap> bitmap;
    bool shared;  // the bitmap is shared (BitmapPtr): its texture goes with it
    size_t bytes;
  };
  void Forget(std::unordered_map<uint64_t, Cached>::iterator& it);
  SDL_Renderer* renderer_;
  SDL_Surface* target_;    // the software renderer's surface, or null
  bool software_ = false;  // SDL's software renderer, which draws an upright quad as a rectangle copy
  std::unordered_map<uint64_t, Cached> textures_;
  std::vector<toolkit::Rect> clips_;
  std::vector<uint8_t> scratch_;  // vertices in SDL's layout
  struct SampleAt {
    int first, second;
    uint32_t share;
  };
  // Kept between draws, so that a stretched copy allocates nothing once warm: its source pixels,
  // its source rows stretched across (each row's slot among them) and a row of two mixed.
  std::vector<SampleAt> columns_, rows_;
  std::vector<int> slotOf_;
  std::vector<uint8_t> stretched_, mixed_;
  int64_t frame_ = 0;
  size_t textureBytes_ = 0;
};
