/*
 * Builds puzzle tiles and keeps three things in step for each: the quarter-turn direction, the
 * rotation shown and the four open sides. The sides are derived from kind and direction through a
 * bit mask, so each method that changes the direction ends by calling setLinkedDirection. Lighting
 * is separate: it swaps the picture and leaves direction and sides alone.
 */
#include "game/scenes/lobby_hall/TileSprite.h"

#include "framework/services/XKUtils.h"
#include "game/shell/ShellLog.h"

#include "engine/actions/TransformActions.h"
#include "engine/base/CreateAutoreleased.h"

#include <string>

namespace {
const char* const kImages[] = {
    "game/p002_hall/p002_hall_03/line03.png",   // corner
    "game/p002_hall/p002_hall_03/line02.png",   // three-way
    "game/p002_hall/p002_hall_03/line01.png",   // straight
    "game/p002_hall/p002_hall_03/lightOff.png", // lamp
    "game/p002_hall/p002_hall_03/power.png",    // power
};
const char* const kLampOn = "game/p002_hall/p002_hall_03/lighton.png";
const char* const kLampOff = "game/p002_hall/p002_hall_03/lightOff.png";

// Open sides as bits, clockwise from the top, so a quarter turn clockwise is a rotation of the bits.
enum : unsigned { kUp = 1, kRight = 2, kDown = 4, kLeft = 8, kAll = 15 };
// Indexed by TileType, like kImages, so both tables must follow the enum's order.
const unsigned kSidesAtZero[] = {kUp | kRight, kRight | kDown | kLeft, kUp | kDown, kAll, kAll};

// The left bit wraps round to the top. A corner, up and right (3), becomes right and down (6)
// after one turn; a three-way (14) becomes 29 & 15 = 13: up, down and left.
unsigned turnClockwise(unsigned sides, int quarterTurns) {
    for (int i = 0; i < quarterTurns; ++i)
        sides = ((sides << 1) | (sides >> 3)) & kAll;
    return sides;
}

bool isKnownKind(int kind) { return kind >= TileTypeCorner && kind <= TileTypePower; }
} // namespace

TileSprite* TileSprite::create(TileType kind) {
    if (!isKnownKind(kind)) {
        shellLog("TileSprite::create", "unknown tile kind " + std::to_string(static_cast<int>(kind)));
        return nullptr;
    }
    return eng::createAutoreleased<TileSprite>([&](TileSprite* tile) {
        if (!tile->initWithFile(kImages[kind], true)) return false;
        tile->m_kind = kind;
        tile->m_direction = 0;
        tile->m_lit = kind == TileTypePower;
        tile->setLinkedDirection();
        return true;
    });
}

TileSprite::~TileSprite() = default;

void TileSprite::setLinkedDirection() {
    m_linkedUp = m_linkedDown = m_linkedLeft = m_linkedRight = false;
    // The kind indexes kSidesAtZero, so an unknown one stops here with all sides closed.
    if (!isKnownKind(m_kind)) return;
    const unsigned sides = turnClockwise(kSidesAtZero[m_kind], m_direction);
    m_linkedUp = (sides & kUp) != 0;
    m_linkedRight = (sides & kRight) != 0;
    m_linkedDown = (sides & kDown) != 0;
    m_linkedLeft = (sides & kLeft) != 0;
}

void TileSprite::setNormalDirection(int direction) {
    // C++ keeps the sign in %, hence the added 4: -1 becomes 3. The rotation is set from the raw
    // value, -90 degrees, which looks the same as 270.
    m_direction = ((direction % 4) + 4) % 4;
    setRotation(static_cast<float>(static_cast<int>(direction * 90.0f)));
    setLinkedDirection();
}

void TileSprite::changeToRandomDirection() {
    m_direction = XKUtils::randomInt(4);
    setRotation(static_cast<float>(m_direction * 90));
    setLinkedDirection();
}

void TileSprite::changeToNextDirection() {
    // In mid-turn getRotation would give an angle between quarters, and the next target computed
    // from it would leave the tile crooked.
    if (getNumberOfRunningActions() > 0) return;
    int r = static_cast<int>(getRotation() + 90);
    if (r >= 360) r -= 360;
    // Start a quarter behind the target so the turn always shows as 90 degrees clockwise, also
    // across the wrap from 270 to 0.
    setRotation(static_cast<float>(r - 90));
    runAction(eng::RotateTo::create(0.1f, static_cast<float>(r)));
    m_direction = m_direction >= 3 ? 0 : m_direction + 1;
    setLinkedDirection();
}

void TileSprite::setLightUp(bool lit) {
    m_lit = lit;
    switch (m_kind) {
    case TileTypeCorner:
    case TileTypeThreeWay:
    case TileTypeStraight:
        if (lit)
            loadSpriteTextureAddSuffix("_", "light", false);
        else
            loadSpriteTextureRemoveSuffix("_", false);
        break;
    case TileTypeLamp: {
        const char* file = lit ? kLampOn : kLampOff;
        // The name check avoids loading the same texture again when the lamp's state has not
        // changed.
        if (getSpriteFileName() != file) loadSpriteTexture(file, false, true);
        break;
    }
    case TileTypePower:
        break;
    }
}
