#include "toolkit/ui_image.h"

#include <algorithm>
#include <cmath>

namespace toolkit {

std::shared_ptr<UiImage> UiImage::Create(ImageItemPtr item) {
  auto image = std::make_shared<UiImage>();
  image->SetItem(std::move(item));
  return image;
}

void UiImage::SetItem(ImageItemPtr item) {
  if (item != item_) Edited();
  item_ = std::move(item);
  if (item_ && w_ == 0 && h_ == 0) SetSize(item_->width(), item_->height());
}

std::string UiImage::icon() const {
  return item_ ? "ui://" + item_->package() + "/" + item_->name() : "";
}

void UiImage::SetColor(Color c) {
  if (c == color_) return;
  color_ = c;
  Edited();
}

void UiImage::SetFlash(std::optional<Flash> flash) {
  Edited();
  flash_ = std::move(flash);
  flashClock_ = 0;
  Stir();
}

void UiImage::Advance(float dt) {
  if (flash_) flashClock_ += dt;
}

void UiImage::Draw(DrawContext& ctx, const Matrix& world, float alpha, bool grayed) const {
  if (!item_ || w_ <= 0 || h_ <= 0) return;
  DrawImageItem(ctx, world, *item_, {0, 0, w_, h_}, WithAlpha(color_, alpha), grayed || grayed_);
  if (!flash_) return;
  ctx.provisional = true;  // the shine moves with the clock
  if (FlashPhase(*flash_, flashClock_) < 0) return;
  // The mask is the image's bitmap at the size drawn (a nine-sliced image's whole bitmap,
  // stretched: near its corners the shine is approximate).
  const Bitmap* bm = item_->Get(ImageItem::DecodePixels(w_ * world.ScaleX()),
                                ImageItem::DecodePixels(h_ * world.ScaleY()), false);
  if (bm->width() == 0) return;
  if (!flashMask_ || maskOf_ != bm->id()) {
    flashMask_ = WhiteCopy(*bm);
    maskOf_ = bm->id();
  }
  DrawFlash(ctx, world, *flashMask_, {0, 0, w_, h_}, *flash_, flashClock_, alpha);
}

namespace {

// Unmirrored and turned by a whole number of quarter turns (none, or a bar standing upright), an
// image stands on whole pixels and is drawn as one picture of exactly its pixels, turned as it
// stands, copied one to one: no scaling in the frame. False (draw it scaled) otherwise.
bool DrawAtPixelSize(DrawContext& ctx, const Matrix& world, ImageItem& item, Rect r, Color color,
                     bool grayed) {
  const int turns = world.QuarterTurns();
  if (turns < 0) return false;
  const bool across = turns % 2 == 1;
  // The screen coordinate along each of the image's own sides, on whole pixels: x and y on screen
  // unturned or half turned, y and x turned a quarter.
  auto along = [&](float x) { return std::floor(across ? world.ty + x * world.b : world.tx + x * world.a); };
  auto down = [&](float y) { return std::floor(across ? world.tx + y * world.c : world.ty + y * world.d); };
  const float u0 = along(r.x), u3 = along(r.x + r.w), v0 = down(r.y), v3 = down(r.y + r.h);
  if (!(std::fabs(u0) < 1e7f && std::fabs(v0) < 1e7f && std::fabs(u3) < 1e7f && std::fabs(v3) < 1e7f))
    return false;
  PanelSize size{static_cast<int>(std::fabs(u3 - u0)), static_cast<int>(std::fabs(v3 - v0))};
  size.turns = turns;
  if (const auto& g = item.scale9()) {
    const float left = std::min((*g)[0], r.w / 2), right = std::min((*g)[2], r.w / 2);
    const float top = std::min((*g)[1], r.h / 2), bottom = std::min((*g)[3], r.h / 2);
    size.left = static_cast<int>(std::fabs(along(r.x + left) - u0));
    size.right = static_cast<int>(std::fabs(u3 - along(r.x + r.w - right)));
    size.top = static_cast<int>(std::fabs(down(r.y + top) - v0));
    size.bottom = static_cast<int>(std::fabs(v3 - down(r.y + r.h - bottom)));
  }
  if (size.w <= 0 || size.h <= 0) return true;  // nothing to draw
  const Bitmap* bm = item.AtSize(size, across ? std::fabs(world.b) : std::fabs(world.a), grayed, ctx.frame);
  // Drawn scaled or not at all while its picture at this size is not made yet: a later frame
  // draws it from the picture.
  if (!bm || bm->width() == 0) ctx.provisional = true;
  if (!bm) return false;
  if (bm->width() == 0) return true;  // being rasterised: drawn from a later frame
  const float x0 = std::min(across ? v0 : u0, across ? v3 : u3),
              y0 = std::min(across ? u0 : v0, across ? u3 : v3);
  DrawQuad(ctx, Matrix{}, {x0, y0, static_cast<float>(bm->width()), static_cast<float>(bm->height())}, bm,
           {0, 0, 1, 1}, color);
  return true;
}

}  // namespace

void DrawImageItem(DrawContext& ctx, const Matrix& world, ImageItem& item, Rect r, Color color, bool grayed) {
  if (DrawAtPixelSize(ctx, world, item, r, color, grayed)) return;
  const float sx = world.ScaleX(), sy = world.ScaleY();
  if (!item.scale9()) {
    const Bitmap* bm = item.Get(ImageItem::DecodePixels(r.w * sx), ImageItem::DecodePixels(r.h * sy), grayed);
    if (bm->width() == 0) return;
    DrawQuad(ctx, world, r, bm, {0, 0, 1, 1}, color);
    return;
  }
  // Nine slices: the bitmap is decoded at the image's own size in pixels; corners keep their size.
  const Bitmap* bm = item.Get(ImageItem::DecodePixels(item.width() * sx),
                              ImageItem::DecodePixels(item.height() * sy), grayed);
  if (bm->width() == 0) return;
  const auto& g = *item.scale9();  // left, top, right, bottom in design units
  const float left = std::min(g[0], r.w / 2), right = std::min(g[2], r.w / 2);
  const float top = std::min(g[1], r.h / 2), bottom = std::min(g[3], r.h / 2);
  const float xs[4] = {r.x, r.x + left, r.x + r.w - right, r.x + r.w};
  const float ys[4] = {r.y, r.y + top, r.y + r.h - bottom, r.y + r.h};
  const float us[4] = {0, g[0] / item.width(), 1 - g[2] / item.width(), 1};
  const float vs[4] = {0, g[1] / item.height(), 1 - g[3] / item.height(), 1};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      const Rect cell{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
      if (cell.w <= 0 || cell.h <= 0) continue;
      DrawQuad(ctx, world, cell, bm, {us[i], vs[j], us[i + 1] - us[i], vs[j + 1] - vs[j]}, color);
    }
}

}  // namespace toolkit
