#pragma once
#include "platform/draw/picture_style.hpp"

namespace qv::art {

// The pictures of the play area: the centre dot, the four shapes, bullets and effects.
enum class ShapeKind { Square, Diamond, Circle, Triangle };

void paintDot(const PictureStyle& s);
void paintShape(const PictureStyle& s, ShapeKind kind);
void paintTutorialSquare(const PictureStyle& s);
void paintRayBullet(const PictureStyle& s);
void paintExplosion(const PictureStyle& s);
void paintHitEffect(const PictureStyle& s);

}  // namespace qv::art
