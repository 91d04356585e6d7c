// Actions that change a node's position: straight moves, jumps and cubic Bezier paths.
//
// "By" actions are relative and add up: two of them running at the same time on one node (or a
// move by while the node is dragged) both take effect, each adding its own offset. "To" actions
// are absolute and end exactly on their end position. A jump rises `height` above the straight
// line `jumps` times, as parabolas.
#pragma once

#include "engine/actions/Action.h"
#include "engine/base/Math.h"

namespace eng {

class MoveBy : public ActionInterval {
  public:
    static MoveBy* create(float duration, const Vec2& delta);
    MoveBy* clone() const override;
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    Vec2 m_delta;
    Vec2 m_start;
    Vec2 m_previous;
};

class MoveTo : public ActionInterval {
  public:
    static MoveTo* create(float duration, const Vec2& position);
    MoveTo* clone() const override;
    MoveTo* reverse() const override; // null: an absolute move has no reverse
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    Vec2 m_end;
    Vec2 m_start;
};

class JumpBy : public ActionInterval {
  public:
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
    JumpBy* clone() const override;
    JumpBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    Vec2 offsetAt(float t) const;

    Vec2 m_delta;
    float m_height = 0;
    int m_jumps = 1;
    Vec2 m_start;
    Vec2 m_previous;
};

class JumpTo : public JumpBy {
  public:
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
    JumpTo* clone() const override;
    JumpTo* reverse() const override; // null
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    Vec2 m_end;
};

// The path runs from the node's position through the two controls to the end; all three points
// are offsets from the start position.
class BezierBy : public ActionInterval {
  public:
    static BezierBy* create(float duration, const BezierConfig& config);
    BezierBy* clone() const override;
    BezierBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    Vec2 pointAt(float t) const;

    BezierConfig m_config;
    Vec2 m_start;
    Vec2 m_previous;
};

// As BezierBy with absolute controls and end.
class BezierTo : public BezierBy {
  public:
    static BezierTo* create(float duration, const BezierConfig& config);
    BezierTo* clone() const override;
    BezierTo* reverse() const override; // null
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    BezierConfig m_absolute;
};

} // namespace eng
