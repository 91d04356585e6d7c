/*
 * Fills the tuning record from a property list and finds values that cannot drive a run. One key
 * table serves both jobs: readFile() resets the record and copies each listed number through its
 * member pointer, and invalidKey() walks the same rows in the same order. A key missing from the
 * file raises no complaint in the first and shows up as 0 in the second.
 */
#include "game/scenes/attic_snow_ski/SkiTuning.h"

#include "engine/base/Log.h"
#include "engine/io/PropertyList.h"

namespace {

struct Key {
    const char* name;
    float SkiTuning::*field;
};
// A field left out of this table stays 0 after readFile() and is not checked by invalidKey().
const Key kKeys[] = {
    {"maxVelocityX", &SkiTuning::maxVelocityX},
    {"maxVelocityY", &SkiTuning::maxVelocityY},
    {"minJumpVelocityY", &SkiTuning::minJumpVelocityY},
    {"accelX", &SkiTuning::accelX},
    {"accelY", &SkiTuning::accelY},
    {"maxScaleRatio", &SkiTuning::maxScaleRatio},
    {"roadWidth", &SkiTuning::roadWidth},
    {"lineRoadHeight", &SkiTuning::lineRoadHeight},
    {"curveRoadHeight", &SkiTuning::curveRoadHeight},
    {"curveRoadOffset", &SkiTuning::curveRoadOffset},
    {"lineX1", &SkiTuning::lineX1},
    {"lineX2", &SkiTuning::lineX2},
    {"lineX3", &SkiTuning::lineX3},
    {"lineY1", &SkiTuning::lineY1},
    {"lineY2", &SkiTuning::lineY2},
    {"lineY3", &SkiTuning::lineY3},
    {"leftX1", &SkiTuning::leftX1},
    {"leftX2", &SkiTuning::leftX2},
    {"leftY1", &SkiTuning::leftY1},
    {"leftY2", &SkiTuning::leftY2},
    {"rightX1", &SkiTuning::rightX1},
    {"rightX2", &SkiTuning::rightX2},
    {"rightY1", &SkiTuning::rightY1},
    {"rightY2", &SkiTuning::rightY2},
    {"roadCount", &SkiTuning::roadCount},
    {"treeHeight", &SkiTuning::treeHeight},
    {"treeWidth", &SkiTuning::treeWidth},
};

} // namespace

bool SkiTuning::readFile(const std::string& file) {
    *this = SkiTuning();
    const eng::ValueMap map = eng::PropertyList::readMapFromFile(file);
    // The record was reset above, so a failed read leaves zeros and not the values of an earlier
    // file.
    if (map.empty()) {
        eng::logPrint(eng::LogPriority::Debug, "XKUtils", "%s: %s", "SkiTuning::readFile",
                      ("no tuning in " + file).c_str());
        return false;
    }
    auto read = [&map](const char* key) {
        auto it = map.find(key);
        return it == map.end() ? 0.0f : it->second.asFloat();
    };
    for (const Key& key : kKeys)
        this->*key.field = read(key.name);
    return true;
}

std::string SkiTuning::invalidKey() const {
    for (const Key& key : kKeys) {
        const float value = this->*key.field;
        if (!(value > 0)) return key.name; // also NaN
    }
    // A roadCount of 3 is positive and passes the loop, so the lower limit of 4 needs its own
    // test.
    if (roadCount < kMinRoadCount) return "roadCount";
    return std::string();
}
