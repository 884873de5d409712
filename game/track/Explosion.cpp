/*
 * Builds a hidden, looping race-library animation at a given position, drawn at Z 4.
 */
#include "game/track/Explosion.h"

#include "app/MForm.h"
#include "media/DXDraws/PictureCollection.h"

TExplosion::TExplosion(TMForm& form, std::string_view name, double x, double y)
    : TImageSprite(&form.MDXSpriteEngine->Engine()) {
  Image = &form.MDXImageList3->Items.Find(name);
  Width = Image->Width();
  Height = Image->Height();
  X = x;
  Y = y;
  SetZ(4);
  Visible = false;
  AnimFrame = 0;
  AnimLength = Image->PatternCount();
  AnimLoop = true;
  // With a FrameStepMs of 20 this gives 20 / 1000 × 15 = 0.3.
  AnimRate = form.FrameStepMs / 1000.0 * 15;
}
