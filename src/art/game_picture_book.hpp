#pragma once
#include "art/star_field_painter.hpp"
#include "platform/draw/picture_book.hpp"

namespace qv {

// The game's pictures: each id of `pictures` with its painter and how it may be kept.
class GamePictureBook : public PictureBook {
  public:
    bool paint(const PictureStyle& style, PictureId picture) const override;
    PictureKeeping keeping(PictureId picture) const override;
    bool isBackdrop(PictureId picture) const override;
    void paintBackdropBase(VertexCanvas& canvas, const Camera& camera, Color color,
                           std::span<const PixelRect> only) override;
    void paintBackdropDetail(VertexCanvas& canvas, const Camera& camera, const Transform& transform,
                             Color color, double time) override;

  private:
    art::StarFieldPainter starField_;
};

}  // namespace qv
