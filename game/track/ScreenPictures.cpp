/*
 * Chooses MDXImageList3 on the race screen and MDXImageList on every other screen.
 */
#include "game/track/ScreenPictures.h"

#include "app/MForm.h"
#include "media/DXDraws/PictureCollection.h"

TPictureCollection& ScreenPictures(const TMForm& form) {
  return (form.CurrentScreen == ScreenCode::Race ? form.MDXImageList3 : form.MDXImageList)->Items;
}
