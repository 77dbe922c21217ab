#pragma once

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
  void SetColor(Color c) override { color_ = c; }
  std::string icon() const override;

  void Draw(DrawContext& ctx, const Matrix& world, float alpha, bool grayed) const override;

 private:
  ImageItemPtr item_;
  Color color_;
};

// Draws an image item into `r` (local design units) under `world`.
void DrawImageItem(DrawContext& ctx, const Matrix& world, ImageItem& item, Rect r, Color color, bool grayed);

}  // namespace toolkit
