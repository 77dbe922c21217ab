#pragma once

#include "toolkit/text_engine.h"
#include "toolkit/ui_object.h"
#include "toolkit/ui_services.h"

namespace toolkit {

enum class LoaderFill { None, Scale, ScaleFree };

// Shows a package image by url ("ui://Package/item") or a bitmap that code hands it (a texture
// downloaded at run time), fitted into the object's box.
class UiLoader : public UiObject {
 public:
  static std::shared_ptr<UiLoader> Create();
  std::string_view typeName() const override { return "loader"; }

  std::string icon() const override { return url_; }
  void SetIcon(std::string_view url) override;
  void SetBitmap(BitmapPtr bitmap);
  std::optional<Color> color() const override { return color_; }
  void SetColor(Color c) override;

  LoaderFill fill = LoaderFill::Scale;
  AlignH alignH = AlignH::Center;
  AlignV alignV = AlignV::Middle;

  void Draw(DrawContext& ctx, const Matrix& world, float alpha, bool grayed) const override;

 private:
  Rect Fit(float contentW, float contentH) const;

  std::string url_;
  ImageItemPtr item_;
  BitmapPtr bitmap_;
  Color color_;
};

}  // namespace toolkit
