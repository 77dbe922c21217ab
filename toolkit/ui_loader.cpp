/*
 * Draws one picture fitted into the object's box, either a package image or a ready bitmap.
 * Setting one source clears the other, so Draw has at most one to show.
 */
#include "toolkit/ui_loader.h"

#include <algorithm>

#include "toolkit/ui_image.h"
#include "toolkit/ui_package.h"

namespace toolkit {

std::shared_ptr<UiLoader> UiLoader::Create() {
  return std::make_shared<UiLoader>();
}

void UiLoader::SetIcon(std::string_view url) {
  // A bitmap leaves url_ empty, so an empty url must still get through to clear it.
  if (url == url_ && !bitmap_) return;
  url_.assign(url);
  bitmap_.reset();
  item_ = url_.empty() ? nullptr : UiPackage::GetImageByURL(url_);
  Edited();
}

void UiLoader::SetBitmap(BitmapPtr bitmap) {
  bitmap_ = std::move(bitmap);
  item_.reset();
  url_.clear();
  Edited();
}

void UiLoader::SetColor(Color c) {
  if (c == color_) return;
  color_ = c;
  Edited();
}

// Scale keeps the proportions: 200 by 100 in a box of 100 by 100 gives k = 0.5, a 100 by 50
// picture, and y = 25 when centred. With None the content keeps its own size and may reach outside
// the box.
Rect UiLoader::Fit(float cw, float ch) const {
  if (cw <= 0 || ch <= 0) return {0, 0, 0, 0};
  float w = cw, h = ch;
  if (fill == LoaderFill::ScaleFree) return {0, 0, w_, h_};
  if (fill == LoaderFill::Scale) {
    const float k = std::min(w_ / cw, h_ / ch);
    w = cw * k;
    h = ch * k;
  }
  float x = 0, y = 0;
  if (alignH == AlignH::Center)
    x = (w_ - w) / 2;
  else if (alignH == AlignH::Right)
    x = w_ - w;
  if (alignV == AlignV::Middle)
    y = (h_ - h) / 2;
  else if (alignV == AlignV::Bottom)
    y = h_ - h;
  return {x, y, w, h};
}

void UiLoader::Draw(DrawContext& ctx, const Matrix& world, float alpha, bool grayed) const {
  const Color tint = WithAlpha(color_, alpha);
  if (item_) {
    DrawImageItem(ctx, world, *item_, Fit(item_->width(), item_->height()), tint, grayed || grayed_);
  } else if (bitmap_ && bitmap_->width() > 0) {
    DrawQuad(ctx, world, Fit(static_cast<float>(bitmap_->width()), static_cast<float>(bitmap_->height())),
             bitmap_.get(), {0, 0, 1, 1}, tint);
  }
}

}  // namespace toolkit
