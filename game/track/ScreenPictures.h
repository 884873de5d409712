#pragma once
// The picture library a still picture is taken from: the race's during a race, the
// menus' otherwise.
class TMForm;
class TPictureCollection;

TPictureCollection& ScreenPictures(const TMForm& form);
