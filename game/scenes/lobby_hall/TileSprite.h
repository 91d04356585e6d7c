// TileSprite: one tile of the tree's lamp puzzle: a wire, a lamp or the power source, turned by
// taps in clockwise quarter turns. The tile knows which of its four sides are open for its current
// direction and whether it is lit; the puzzle scene works out connectivity from the open sides.
//
// Direction d shows the drawn image turned d x 90 degrees clockwise (the engine turns a node
// clockwise for positive angles). Sides are screen directions of the tile as shown. The images are
// drawn so that direction 0 shows the open sides of TileType's comments.
#pragma once

#include "framework/core/XKSprite.h"

#include "engine/base/CreateAutoreleased.h"

// The kind of a tile; the puzzle map's tile id is the kind plus 1.
enum TileType : int32_t {
    TileTypeCorner = 0,   // open up and right; line03.png
    TileTypeThreeWay = 1, // open right, down and left; line02.png
    TileTypeStraight = 2, // open up and down; line01.png
    TileTypeLamp = 3,     // open on all four sides; lightOff.png / lighton.png
    TileTypePower = 4,    // open on all four sides, always lit; power.png
};

class TileSprite : public XKSprite {
  public:
    // A tile of the kind at direction 0 (autoreleased); null for a kind outside 0..4 or when the
    // image cannot be loaded. Only the power tile starts lit.
    static TileSprite* create(TileType kind);

    ~TileSprite() override;

    TileType getTileType() const { return m_kind; }
    int getDirection() const { return m_direction; }

    // Recomputes the four open sides from kind and direction.
    void setLinkedDirection();
    bool isLinkedUp() const { return m_linkedUp; }
    bool isLinkedDown() const { return m_linkedDown; }
    bool isLinkedLeft() const { return m_linkedLeft; }
    bool isLinkedRight() const { return m_linkedRight; }

    // Direction and rotation at once; a direction outside 0..3 is taken modulo 4, which is the
    // same picture.
    void setNormalDirection(int direction);
    // A random direction 0..3 (XKUtils::randomInt), at once.
    void changeToRandomDirection();
    // One animated clockwise quarter turn (0.1 s). The direction and sides change at once, so a
    // check right after the tap sees them; ignored while the tile still runs an action.
    void changeToNextDirection();

    // Wires swap to the "_light" variant of their image and back, lamps between lighton.png and
    // lightOff.png; the power tile keeps its picture.
    void setLightUp(bool lit);
    bool isLightUp() const { return m_lit; }

  private:
    template <class T, class Init> friend T* eng::createAutoreleased(Init&& init);
    TileSprite() = default;

    TileType m_kind = TileTypeCorner;
    int32_t m_direction = 0;
    bool m_linkedUp = false;
    bool m_linkedDown = false;
    bool m_linkedLeft = false;
    bool m_linkedRight = false;
    bool m_lit = false;
};
