#pragma once
#include <string>

class CSkin;

// Whether a loaded skin can be played with: "" when it can, else the reason, in words that
// follow "The skin ... cannot be used: ". A skin is refused when its skin.ini could not be
// read (missing, not a plain file, larger than CPrivateProfile::MAX_FILE_BYTES), gives no
// screen size, has no table layout, lacks a block picture of a size set its layouts use,
// puts a table's cells outside its screen (so the falling piece would be unseen), or names
// a picture past the readers' bounds (MAX_PICTURE_PIXELS, MAX_PICTURE_FILE_BYTES).
std::string SkinRefusal(const CSkin& skin);
