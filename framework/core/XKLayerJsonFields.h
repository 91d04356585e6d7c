// Field access shared by the two layout readers (XKLayerJson1x, XKLayerJson2x): every accessor takes
// a possibly null object and answers the default for a missing object or member, so a reader walks
// partial files without checks at each step. Internal to the readers; not part of the layout API.
#pragma once

#include "framework/core/XKLayerJson.h"
#include "framework/core/XKLog.h"

#include "android/AndroidLog.h"
#include "skeleton/Json.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace layout_fields {

inline const char* str(const skel::Json* o, const char* key, const char* def) {
    const char* s = o ? o->getString(key, def) : def;
    return s ? s : def;
}
inline int num(const skel::Json* o, const char* key, int def) { return o ? o->getInt(key, def) : def; }
inline float numf(const skel::Json* o, const char* key, float def) { return o ? o->getFloat(key, def) : def; }
inline bool flag(const skel::Json* o, const char* key, bool def) { return o ? o->getBool(key, def) : def; }
inline const skel::Json* member(const skel::Json* o, const char* key) { return o ? o->find(key) : nullptr; }
// A 0..255 channel from an editor integer, clamped.
inline uint8_t byte(int v) { return static_cast<uint8_t>(std::min(255, std::max(0, v))); }

} // namespace layout_fields
