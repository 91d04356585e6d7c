#include "game/scenes/attic_snow_ski/SkiTuning.h"

#include "engine/base/Log.h"
#include "engine/io/PropertyList.h"

#include <cmath>

namespace {

// `positive`: the value divides or bounds a speed, a length or a count, so 0 or less would stall the
// skier, build a road of no length or loop forever over an empty tree grid. The other keys are
// offsets and factors for which any finite value, 0 and negatives included, gives a playable run.
struct Key {
    const char* name;
    float SkiTuning::*field;
    bool positive;
};
const Key kKeys[] = {
    {"maxVelocityX", &SkiTuning::maxVelocityX, true},
    {"maxVelocityY", &SkiTuning::maxVelocityY, true},
    {"minJumpVelocityY", &SkiTuning::minJumpVelocityY, false},
    {"accelX", &SkiTuning::accelX, true},
    {"accelY", &SkiTuning::accelY, true},
    {"maxScaleRatio", &SkiTuning::maxScaleRatio, false},
    {"roadWidth", &SkiTuning::roadWidth, true},
    {"lineRoadHeight", &SkiTuning::lineRoadHeight, true},
    {"curveRoadHeight", &SkiTuning::curveRoadHeight, true},
    {"curveRoadOffset", &SkiTuning::curveRoadOffset, false},
    {"lineX1", &SkiTuning::lineX1, false},
    {"lineX2", &SkiTuning::lineX2, false},
    {"lineX3", &SkiTuning::lineX3, false},
    {"lineY1", &SkiTuning::lineY1, false},
    {"lineY2", &SkiTuning::lineY2, false},
    {"lineY3", &SkiTuning::lineY3, false},
    {"leftX1", &SkiTuning::leftX1, false},
    {"leftX2", &SkiTuning::leftX2, false},
    {"leftY1", &SkiTuning::leftY1, false},
    {"leftY2", &SkiTuning::leftY2, false},
    {"rightX1", &SkiTuning::rightX1, false},
    {"rightX2", &SkiTuning::rightX2, false},
    {"rightY1", &SkiTuning::rightY1, false},
    {"rightY2", &SkiTuning::rightY2, false},
    {"roadCount", &SkiTuning::roadCount, true},
    {"treeHeight", &SkiTuning::treeHeight, true},
    {"treeWidth", &SkiTuning::treeWidth, true},
};
static_assert(sizeof kKeys / sizeof kKeys[0] <= 32, "one bit of SkiTuning::missingKeys per key");

} // namespace

bool SkiTuning::readFile(const std::string& file) {
    *this = SkiTuning();
    const eng::ValueMap map = eng::PropertyList::readMapFromFile(file);
    if (map.empty()) {
        eng::logPrint(eng::LogPriority::Debug, "XKUtils", "%s: %s", "SkiTuning::readFile",
                      ("no tuning in " + file).c_str());
        return false;
    }
    missingKeys = 0;
    uint32_t bit = 1;
    for (const Key& key : kKeys) {
        auto it = map.find(key.name);
        if (it == map.end())
            missingKeys |= bit;
        else
            this->*key.field = it->second.asFloat();
        bit <<= 1;
    }
    return true;
}

std::string SkiTuning::invalidKey() const {
    uint32_t bit = 1;
    for (const Key& key : kKeys) {
        const float value = this->*key.field;
        if ((missingKeys & bit) || !std::isfinite(value) || (key.positive && !(value > 0))) return key.name;
        bit <<= 1;
    }
    if (roadCount < kMinRoadCount) return "roadCount";
    return std::string();
}
