#pragma once

#include <optional>

#include "toolkit/image_flash.h"
#include "toolkit/ui_object.h"
#include "toolkit/ui_services.h"

namespace toolkit {

// An image of a package, stretched to the object's size (nine-sliced when the image has a grid),
// tinted by its colour.
class UiImage : public UiObject {
 public:
  static std::shared_ptr<UiImage> Create(ImageItemPtr item = nullptr);
  std::string_view typeName() const override { return "image"; }

  void SetItem(ImageItemPtr item);
  const ImageItemPtr& item() const { return item_; }
  std::optional<Color> color() const override { return color_; }
  void SetColor(Color c) override;
  std::string icon() const override;

  // A shine that sweeps across the image now and then; nullopt takes it away.
  void SetFlash(std::optional<Flash> flash);
  const std::optional<Flash>& flash() const { return flash_; }

  void Draw(DrawContext& ctx, const Matrix& world, float alpha, bool grayed) const override;
  void Advance(float dt) override;
  bool Still() const override { return !flash_; }

 private:
  ImageItemPtr item_;
  Color color_;
  std::optional<Flash> flash_;
  float flashClock_ = 0;
  mutable BitmapPtr flashMask_;  // the white copy of the bitmap last drawn, for the flash
  mutable uint64_t maskOf_ = 0;  // the id of that bitmap
};

// Draws an image item into `r` (local design units) under `world`.
void DrawImageItem(DrawContext& ctx, const Matrix& world, ImageItem& item, Rect r, Color color, bool grayed);

}  // namespace toolkit
