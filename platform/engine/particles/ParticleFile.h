// Reader of particle emitters in the particle-designer property-list format (an XML plist whose
// root dictionary holds keys such as maxParticles, duration, emitterType, gravityx, speed, angle,
// particleLifespan, startColorRed, startParticleSize, rotationStart, maxRadius, blendFuncSource,
// textureFileName and textureImageData).
//
// Rules the reader applies:
// - Missing (or null) keys take the value 0 (finishParticleSize -1 keeps the start size; duration -1 emits
//   forever); "maxParticles" must be there, as the mark of the format. Numbers may be integers,
//   reals, booleans or strings holding nothing but a number; any other type, a number that is not finite,
//   an unknown emitter or position type, or a pool above kMaxParticles makes the file bad.
// - Without "emissionRate" the rate is maxParticles / particleLifespan (the pool refills once a life).
// - The texture: "textureFileName" is looked up beside the property-list file first, then through
//   the search paths as given. When no file is found (or it does not decode), "textureImageData"
//   is used: base64 text of a gzip- or zlib-compressed image (plain image bytes are accepted too).
//   An embedded image is cached under the texture name plus a digest of the data, so two files
//   that embed different pictures under one name never share a texture.
// - Blend factors must be GL blend factors; others are replaced by the default with a log line.
//
// Bad input of any kind (missing or malformed file, wrong types, no usable texture, bad base64 or
// compressed data) answers false with one log line naming the file and the reason.
#pragma once

#include "engine/base/Value.h"
#include "engine/particles/ParticleConfig.h"

#include <string>

namespace eng {

class Texture2D;

class ParticleFile {
  public:
    static constexpr int kMaxParticles = 100000;

    // `file` is found through the search paths. On success `config` is filled and `*texture` is
    // the texture (held by the texture cache; retain it to keep it).
    static bool readFile(const std::string& file, ParticleConfig& config, Texture2D** texture);
    // The same from a dictionary already read; `textureDir` ("" or a folder ending in "/") is
    // where the texture file is looked for first. `what` names the source in log lines.
    static bool readMap(const ValueMap& map, const std::string& textureDir, ParticleConfig& config, Texture2D** texture,
                        const std::string& what = "particle dictionary");
    // Only the parameters, no texture (for tools and tests).
    static bool readConfig(const ValueMap& map, ParticleConfig& config, std::string* error);
};

} // namespace eng
