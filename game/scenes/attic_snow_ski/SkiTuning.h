// SkiTuning: the tuning values of the ski slope, read from the property list
// "game/p009_ski/p009config.plist" (a dictionary; a missing key reads as 0).
#pragma once

#include <cstdint>
#include <string>

struct SkiTuning {
    static constexpr const char* kFile = "game/p009_ski/p009config.plist";
    static constexpr float kDesignWidth = 1363.0f;
    // The road generator needs at least this many segments asked for.
    static constexpr float kMinRoadCount = 4.0f;

    float maxVelocityX = 0, maxVelocityY = 0, minJumpVelocityY = 0;
    float accelX = 0, accelY = 0, maxScaleRatio = 0;
    float roadWidth = 0, lineRoadHeight = 0, curveRoadHeight = 0, curveRoadOffset = 0;
    float lineX1 = 0, lineX2 = 0, lineX3 = 0, lineY1 = 0, lineY2 = 0, lineY3 = 0;
    float leftX1 = 0, leftX2 = 0, leftY1 = 0, leftY2 = 0;
    float rightX1 = 0, rightX2 = 0, rightY1 = 0, rightY2 = 0;
    // Integers in the file, kept as floats like the rest.
    float roadCount = 0, treeHeight = 0, treeWidth = 0;
    // One bit per key, in file order, for each key the file lacks (its value stays 0). Nothing has
    // been read yet: every key counts as missing.
    uint32_t missingKeys = ~0u;

    // Every key of the file; false (all values 0, a log line) when the file is missing or no dictionary.
    bool readFile(const std::string& file = kFile);
    // The first key, in file order, that cannot drive a run: missing, not finite, 0 or less where
    // it divides or bounds a speed, a length or a count, or "roadCount" below 4. "" when every
    // value can. Offsets and factors may be 0 or negative.
    std::string invalidKey() const;
    // x of the road's left edge at the top of the road: (1363 - roadWidth) / 2.
    float roadLeftX() const { return (kDesignWidth - roadWidth) * 0.5f; }
};
