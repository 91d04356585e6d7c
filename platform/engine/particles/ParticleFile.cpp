/*
 * Turns a property-list dictionary into a ParticleConfig plus a texture. A file is parsed first
 * and its root dictionary takes the same route as one handed in directly: parameters, then the
 * texture, where a named file is tried before the embedded image. Number and string reads go
 * through a Reader that keeps the first error, so a long run of reads needs one check at its end.
 * Results are built in locals and copied to the caller only after the last check has passed, so a
 * failed read leaves the caller's config as it was.
 */
#include "engine/particles/ParticleFile.h"

#include "engine/base/Log.h"
#include "engine/base/SaturatedCast.h"
#include "engine/io/Base64.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Inflate.h"
#include "engine/io/PropertyList.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace eng {

// Contents: 1. typed key reads  2. the parameters  3. the texture  4. entry points

namespace {

// Embedded images larger than this (inflated) are refused: a particle image is small.
constexpr size_t kMaxEmbeddedImageBytes = size_t(16) << 20;

// ---- 1. typed key reads -----------------------------------------------------------------------------

// Reads numbers leniently in representation (integer, real, bool, numeric string) but strictly in
// type: a container or a non-numeric string is an error, as is a value that is not finite.
class Reader {
  public:
    // Only a reference to the map is kept, so the map must outlive the Reader.
    explicit Reader(const ValueMap& map) : m_map(map) {}

    // A missing or null key gives the fallback, but a bad value records an error and gives 0. The
    // result therefore means nothing until ok() has been checked.
    float num(const char* key, float fallback = 0) {
        auto it = m_map.find(key);
        if (it == m_map.end() || it->second.isNull()) return fallback;
        const Value& v = it->second;
        double d = 0;
        switch (v.getType()) {
        case Value::Type::BOOLEAN:
        case Value::Type::INTEGER:
        case Value::Type::FLOAT:
        case Value::Type::DOUBLE:
            d = v.asDouble();
            break;
        case Value::Type::STRING: {
            const std::string& s = v.asString();
            char* end = nullptr;
            errno = 0;
            d = std::strtod(s.c_str(), &end);
            // strtod skips leading white space itself but stops at trailing white space, so that
            // is stepped over here: "12.5\n" is accepted, while "12px" leaves `end` on the "p" and
            // is refused below.
            while (end && (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r'))
                ++end;
            // `end` still at the start means that no digits were converted, and ERANGE catches
            // text such as "1e999" whose value does not fit a double.
            if (s.empty() || end == s.c_str() || *end != '\0' || errno == ERANGE) return fail(key, "is not a number");
            break;
        }
        default:
            return fail(key, "is not a number");
        }
        // The limit lies just under the largest float (about 3.4e38), so the narrowing below
        // cannot overflow. The finiteness test matters for strings too, because strtod accepts
        // "inf" and "nan".
        if (!std::isfinite(d) || std::fabs(d) > 3.0e38) return fail(key, "is not a finite number");
        return static_cast<float>(d);
    }

    // A string key; absent gives "". Non-string values are an error.
    std::string str(const char* key) {
        auto it = m_map.find(key);
        if (it == m_map.end() || it->second.isNull()) return {};
        if (it->second.getType() != Value::Type::STRING) {
            fail(key, "is not a string");
            return {};
        }
        return it->second.asString();
    }

    // A key whose value is null counts as present. A null "emissionRate" thus reads as 0 and does
    // not get the rate derived from the life.
    bool has(const char* key) const { return m_map.count(key) != 0; }
    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }
    // Later errors are dropped, so the message names the first bad key in reading order.
    void setError(const std::string& e) {
        if (m_error.empty()) m_error = e;
    }

  private:
    float fail(const char* key, const char* why) {
        setError(std::string("\"") + key + "\" " + why);
        return 0;
    }
    const ValueMap& m_map;
    std::string m_error;
};

bool isBlendFactor(int v) {
    // The cast turns a negative number into a very large one, which matches no factor.
    switch (static_cast<unsigned>(v)) {
    case blend::kZero:
    case blend::kOne:
    case blend::kSrcColor:
    case blend::kOneMinusSrcColor:
    case blend::kSrcAlpha:
    case blend::kOneMinusSrcAlpha:
    case blend::kDstAlpha:
    case blend::kOneMinusDstAlpha:
    case blend::kDstColor:
    case blend::kOneMinusDstColor:
    case blend::kSrcAlphaSaturate:
        return true;
    default:
        return false;
    }
}

// ---- 2. the parameters ------------------------------------------------------------------------------

bool readParameters(const ValueMap& map, ParticleConfig& c, std::string& error) {
    Reader r(map);
    // This needs its own test because num() would turn a missing key into 0, and any unrelated
    // dictionary would then pass as an emitter with an empty pool.
    if (!r.has("maxParticles")) {
        error = "no \"maxParticles\": not a particle emitter";
        return false;
    }
    ParticleConfig out;
    float total = r.num("maxParticles");
    if (r.ok() && (total < 0 || total > ParticleFile::kMaxParticles))
        r.setError("\"maxParticles\" is outside 0.." + std::to_string(ParticleFile::kMaxParticles));
    out.totalParticles = saturatedInt(total); // checked above; a refused value must still convert
    out.duration = r.num("duration", ParticleConfig::kDurationForever);

    float mode = r.num("emitterType");
    if (r.ok() && mode != 0 && mode != 1) r.setError("unknown \"emitterType\"");
    // A value other than 0 or 1 falls to GRAVITY here, but the error set above makes the whole
    // read fail before `out` is used.
    out.mode = mode == 1 ? ParticleConfig::Mode::RADIUS : ParticleConfig::Mode::GRAVITY;
    float posType = r.num("positionType");
    if (r.ok() && posType != 0 && posType != 1 && posType != 2) r.setError("unknown \"positionType\"");
    // The enum values equal the numbers in the file, so 0, 1 and 2 cast directly. A refused number
    // still passes through here, and its result is discarded with `out`.
    out.positionType = static_cast<ParticleConfig::PositionType>(saturatedInt(posType));

    out.sourcePosition = Vec2(r.num("sourcePositionx"), r.num("sourcePositiony"));
    out.posVar = Vec2(r.num("sourcePositionVariancex"), r.num("sourcePositionVariancey"));
    // Lives, sizes and colours are not range-checked while reading; initParticle clamps them after
    // the variance has been added.
    out.life = r.num("particleLifespan");
    out.lifeVar = r.num("particleLifespanVariance");
    out.angle = r.num("angle");
    out.angleVar = r.num("angleVariance");
    out.startSize = r.num("startParticleSize");
    out.startSizeVar = r.num("startParticleSizeVariance");
    out.endSize = r.num("finishParticleSize");
    out.endSizeVar = r.num("finishParticleSizeVariance");
    out.startSpin = r.num("rotationStart");
    out.startSpinVar = r.num("rotationStartVariance");
    out.endSpin = r.num("rotationEnd");
    out.endSpinVar = r.num("rotationEndVariance");
    out.startColor =
        RgbaF(r.num("startColorRed"), r.num("startColorGreen"), r.num("startColorBlue"), r.num("startColorAlpha"));
    out.startColorVar = RgbaF(r.num("startColorVarianceRed"), r.num("startColorVarianceGreen"),
                              r.num("startColorVarianceBlue"), r.num("startColorVarianceAlpha"));
    out.endColor =
        RgbaF(r.num("finishColorRed"), r.num("finishColorGreen"), r.num("finishColorBlue"), r.num("finishColorAlpha"));
    out.endColorVar = RgbaF(r.num("finishColorVarianceRed"), r.num("finishColorVarianceGreen"),
                            r.num("finishColorVarianceBlue"), r.num("finishColorVarianceAlpha"));

    out.gravity = Vec2(r.num("gravityx"), r.num("gravityy"));
    out.speed = r.num("speed");
    out.speedVar = r.num("speedVariance");
    out.radialAccel = r.num("radialAcceleration");
    out.radialAccelVar = r.num("radialAccelVariance");
    out.tangentialAccel = r.num("tangentialAcceleration");
    out.tangentialAccelVar = r.num("tangentialAccelVariance");
    out.rotationIsDir = r.num("rotationIsDir") != 0;

    // The particle starts at "maxRadius" and ends at "minRadius". Nothing orders the two, so a
    // larger "minRadius" makes particles spiral outwards.
    out.startRadius = r.num("maxRadius");
    out.startRadiusVar = r.num("maxRadiusVariance");
    out.endRadius = r.num("minRadius");
    out.endRadiusVar = r.num("minRadiusVariance");
    out.rotatePerSecond = r.num("rotatePerSecond");
    out.rotatePerSecondVar = r.num("rotatePerSecondVariance");

    if (r.has("emissionRate")) {
        out.emissionRate = r.num("emissionRate");
    } else {
        // The pool refills once a (mean) life; a zero life emits nothing rather than dividing by it.
        float meanLife = out.life > 0 ? out.life : 0;
        // With 200 particles and a mean life of 2 seconds this gives 100 particles a second, which
        // keeps the pool just about full.
        out.emissionRate = meanLife > 0 ? static_cast<float>(out.totalParticles) / meanLife : 0;
    }
    if (out.emissionRate < 0) out.emissionRate = 0;

    float src = r.num("blendFuncSource", float(out.blendFunc.src));
    float dst = r.num("blendFuncDestination", float(out.blendFunc.dst));
    // One check covers all the reads above, so it must stay after the last num() call. It also
    // comes before the factor test: a blend value of the wrong type makes the file bad, while an
    // unknown factor is only logged.
    if (!r.ok()) {
        error = r.error();
        return false;
    }
    // The pair is accepted or replaced as a whole, so one bad factor also drops the good one. The
    // floor tests refuse fractions, so 1.5 is not taken for a neighbouring factor.
    if (isBlendFactor(saturatedInt(src)) && isBlendFactor(saturatedInt(dst)) && src == std::floor(src) &&
        dst == std::floor(dst)) {
        out.blendFunc = BlendFunc{static_cast<unsigned>(src), static_cast<unsigned>(dst)};
    } else {
        logPrint(LogPriority::Warn, "engine", "particles: blend factors %g / %g are not GL blend factors; default used",
                 double(src), double(dst));
    }
    c = out;
    return true;
}

// ---- 3. the texture ---------------------------------------------------------------------------------

Texture2D* textureFromFile(const std::string& dir, const std::string& name) {
    // A null result is not yet a failure, because readMap then goes on to the embedded image.
    FileUtils* fu = FileUtils::getInstance();
    std::string path;
    // The folder and the name are simply joined, so `dir` must end in a slash. An absolute name
    // skips this step and is looked up as it stands.
    if (!dir.empty() && !FileUtils::isAbsolutePath(name) && fu->isFileExist(dir + name))
        path = dir + name;
    else if (fu->isFileExist(name))
        path = name;
    if (path.empty()) return nullptr;
    return TextureCache::getInstance()->addImage(path);
}

Texture2D* textureFromData(const std::string& name, const std::string& base64, std::string& error) {
    TextureCache* cache = TextureCache::getInstance();
    char digest[32];
    // The digest is taken over the base64 text, so a picture already in the cache is found without
    // decoding or inflating it again. "#" and 16 hex digits with the terminator take 18 of the 32
    // bytes.
    std::snprintf(digest, sizeof digest, "#%016zx", std::hash<std::string>()(base64));
    const std::string key = "embedded:" + name + digest;
    if (Texture2D* cached = cache->getTextureForKey(key)) return cached;

    std::vector<uint8_t> packed;
    if (!base64Decode(base64, packed, kMaxEmbeddedImageBytes) || packed.empty()) {
        error = "\"textureImageData\" is not valid base64";
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    // A zlib stream has no magic number, so its two header bytes are tested: the low four bits of
    // the first are 8 for deflate, and both read as one big-endian number divide by 31. 78 9C
    // gives 30876 = 31 * 996 and passes; a PNG starts with 89 and fails the first test.
    const bool compressed = isGzip(packed.data(), packed.size()) ||
                            (packed.size() >= 2 && (packed[0] & 0x0F) == 8 && ((packed[0] << 8) | packed[1]) % 31 == 0);
    if (compressed) {
        // The limit applies again to the output, since a small packed block can inflate to a very
        // large one.
        if (!inflateBytes(packed, bytes, kMaxEmbeddedImageBytes)) {
            error = "\"textureImageData\" does not inflate";
            return nullptr;
        }
    } else {
        bytes.swap(packed); // some writers store the image without compressing it
    }
    Image* image = Image::create();
    if (!image->initWithImageData(bytes.data(), bytes.size())) {
        error = "\"textureImageData\" is not an image";
        return nullptr;
    }
    Texture2D* tex = cache->addImage(image, key);
    if (!tex) error = "the embedded image could not be uploaded";
    return tex;
}

// The slash is kept so that a name can be appended directly: "fx/fire.plist" gives "fx/", and
// "fire.plist" gives "".
std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

// ---- 4. entry points --------------------------------------------------------------------------------

bool ParticleFile::readConfig(const ValueMap& map, ParticleConfig& config, std::string* error) {
    std::string e;
    bool ok = readParameters(map, config, e);
    // The string is written on success too, which clears any text left from an earlier call.
    if (error) *error = e;
    return ok;
}

bool ParticleFile::readMap(const ValueMap& map, const std::string& textureDir, ParticleConfig& config,
                           Texture2D** texture, const std::string& what) {
    // Cleared before anything can fail, so each failing return leaves the caller a null texture
    // and not an old pointer.
    if (texture) *texture = nullptr;
    std::string error;
    ParticleConfig parsed;
    if (!readParameters(map, parsed, error)) {
        logPrint(LogPriority::Warn, "engine", "particles: %s: %s", what.c_str(), error.c_str());
        return false;
    }
    Reader r(map);
    const std::string name = r.str("textureFileName");
    const std::string data = r.str("textureImageData");
    // Both texture keys are type-checked before either is used, so an embedded image of the wrong
    // type fails the read even when the named file exists.
    if (!r.ok()) {
        logPrint(LogPriority::Warn, "engine", "particles: %s: %s", what.c_str(), r.error().c_str());
        return false;
    }
    Texture2D* tex = name.empty() ? nullptr : textureFromFile(textureDir, name);
    // `name` may be empty here; the digest alone then tells embedded pictures apart in the cache.
    if (!tex && !data.empty()) tex = textureFromData(name, data, error);
    if (!tex) {
        // A reason given by the embedded image is kept. The general text is used only when there
        // was no embedded data to try.
        if (error.empty()) error = name.empty() ? "no texture named or embedded" : "texture \"" + name + "\" not found";
        logPrint(LogPriority::Warn, "engine", "particles: %s: %s", what.c_str(), error.c_str());
        return false;
    }
    config = parsed;
    if (texture) *texture = tex;
    return true;
}

bool ParticleFile::readFile(const std::string& file, ParticleConfig& config, Texture2D** texture) {
    if (texture) *texture = nullptr;
    Value root = PropertyList::readFile(file);
    // Any root other than a dictionary ends here, so asValueMap below is called only on a map.
    if (root.getType() != Value::Type::MAP) {
        logPrint(LogPriority::Warn, "engine", "particles: \"%s\" is missing or not a property-list dictionary",
                 file.c_str());
        return false;
    }
    return readMap(root.asValueMap(), folderOf(file), config, texture, "\"" + file + "\"");
}

} // namespace eng
