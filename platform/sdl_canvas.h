#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "toolkit/canvas.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

// The toolkit's canvas on an SDL renderer (the GPU one of the window, or the software one of an
// offscreen surface). Bitmaps are uploaded once into textures and kept while they are drawn. On an
// offscreen surface (`target`, RGBA32, drawn by the software renderer), a bitmap copied one to one
// onto whole pixels is laid onto the surface's pixels directly: no texture, and an opaque pixel is
// a plain copy.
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

  // Frees the textures of bitmaps not drawn for a while; call once a frame.
  void EndFrame();

 private:
  SDL_Texture* TextureOf(const toolkit::Bitmap& bitmap);
  void ApplyClip();
  // Lays `bitmap` onto the target when the quad copies it one to one; false otherwise.
  bool CopyOneToOne(const toolkit::Bitmap& bitmap, const toolkit::Vertex* vertices, int vertexCount,
                    const int* indices, int indexCount);

  struct Cached {
    SDL_Texture* texture;
    int64_t lastUsed;
  };
  SDL_Renderer* renderer_;
  SDL_Surface* target_;  // the software renderer's surface, or null
  std::unordered_map<uint64_t, Cached> textures_;
  std::vector<toolkit::Rect> clips_;
  std::vector<uint8_t> scratch_;  // vertices in SDL's layout
  int64_t frame_ = 0;
};
