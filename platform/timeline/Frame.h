// Frames of a timeline: one keyframe of one property.
//
// Two families:
// - Interpolating frames (position, scale, rotation skew, colour, alpha, anchor point) show, at a
//   frame number between this keyframe and the next, the value that fraction of the way to the next
//   keyframe, eased by this frame's tween type — when this frame's tween flag is on. With the flag
//   off, or when it is the last keyframe, they hold their own value.
// - Entered frames (visibility, texture, z-order, event, inner action) act when playback enters
//   them: `onEnter(next, currentFrameIndex)` is called for every keyframe that playback passes,
//   also when one step skips over several, once per pass. Going to a frame without playing shows
//   the state of the last keyframe at or before it (`applyState`) and fires no events.
#pragma once

#include "engine/base/Math.h"
#include "engine/base/RefCounted.h"

#include <cstdint>
#include <string>
#include <vector>

namespace eng {
class Node;
}

namespace timeline {

class Timeline;

class Frame : public eng::RefCounted {
  public:
    void setFrameIndex(int index) { m_frameIndex = index; }
    int getFrameIndex() const { return m_frameIndex; }
    void setTween(bool tween) { m_tween = tween; }
    bool isTween() const { return m_tween; }
    void setTweenType(int type) { m_tweenType = type; }
    int getTweenType() const { return m_tweenType; }
    void setEasingParams(std::vector<float> params) { m_easingParams = std::move(params); }
    const std::vector<float>& getEasingParams() const { return m_easingParams; }
    void setTimeline(Timeline* timeline) { m_timeline = timeline; }
    Timeline* getTimeline() const { return m_timeline; }
    void setNode(eng::Node* node) { m_node = node; }
    eng::Node* getNode() const { return m_node; }

    // Playback entered this keyframe; `next` is the following keyframe (null for the last).
    virtual void onEnter(Frame* next, int currentFrameIndex) { applyState(); }
    // Shows this keyframe's own state (entered frames); events and inner actions do nothing here.
    virtual void applyState() {}
    // Interpolating frames: show the value `percent` (already eased) of the way to `next`.
    virtual bool interpolates() const { return false; }
    virtual void apply(const Frame* next, float percent) {}

    // The eased progress for a linear progress in [0, 1], by this frame's tween type.
    float tweenPercent(float percent) const;

    virtual Frame* clone() const = 0;

  protected:
    // Copies the common properties (index, tween flag, tween type, easing parameters).
    void cloneProperty(const Frame* from);

    int m_frameIndex = 0;
    bool m_tween = true;
    int m_tweenType = 0;
    std::vector<float> m_easingParams;
    Timeline* m_timeline = nullptr;
    eng::Node* m_node = nullptr;
};

class VisibleFrame : public Frame {
  public:
    static VisibleFrame* create();
    void setVisible(bool v) { m_visible = v; }
    bool isVisible() const { return m_visible; }
    void applyState() override;
    Frame* clone() const override;

  private:
    bool m_visible = true;
};

class PositionFrame : public Frame {
  public:
    static PositionFrame* create();
    void setPosition(const eng::Vec2& p) { m_position = p; }
    const eng::Vec2& getPosition() const { return m_position; }
    void setX(float x) { m_position.x = x; }
    void setY(float y) { m_position.y = y; }
    float getX() const { return m_position.x; }
    float getY() const { return m_position.y; }
    bool interpolates() const override { return true; }
    void apply(const Frame* next, float percent) override;
    Frame* clone() const override;

  private:
    eng::Vec2 m_position;
};

class ScaleFrame : public Frame {
  public:
    static ScaleFrame* create();
    void setScale(float s) { m_scaleX = m_scaleY = s; }
    void setScaleX(float s) { m_scaleX = s; }
    void setScaleY(float s) { m_scaleY = s; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    bool interpolates() const override { return true; }
    void apply(const Frame* next, float percent) override;
    Frame* clone() const override;

  private:
    float m_scaleX = 1, m_scaleY = 1;
};

class RotationSkewFrame : public Frame {
  public:
    static RotationSkewFrame* create();
    void setSkewX(float x) { m_skewX = x; }
    void setSkewY(float y) { m_skewY = y; }
    float getSkewX() const { return m_skewX; }
    float getSkewY() const { return m_skewY; }
    bool interpolates() const override { return true; }
    void apply(const Frame* next, float percent) override;
    Frame* clone() const override;

  private:
    float m_skewX = 0, m_skewY = 0;
};

class ColorFrame : public Frame {
  public:
    static ColorFrame* create();
    void setColor(const eng::Rgb8& c) { m_color = c; }
    const eng::Rgb8& getColor() const { return m_color; }
    bool interpolates() const override { return true; }
    void apply(const Frame* next, float percent) override;
    Frame* clone() const override;

  private:
    eng::Rgb8 m_color = eng::Rgb8::WHITE;
};

class AlphaFrame : public Frame {
  public:
    static AlphaFrame* create();
    void setAlpha(uint8_t a) { m_alpha = a; }
    uint8_t getAlpha() const { return m_alpha; }
    bool interpolates() const override { return true; }
    void apply(const Frame* next, float percent) override;
    Frame* clone() const override;

  private:
    uint8_t m_alpha = 255;
};

class AnchorPointFrame : public Frame {
  public:
    static AnchorPointFrame* create();
    void setAnchorPoint(const eng::Vec2& a) { m_anchor = a; }
    const eng::Vec2& getAnchorPoint() const { return m_anchor; }
    bool interpolates() const override { return true; }
    void apply(const Frame* next, float percent) override;
    Frame* clone() const override;

  private:
    eng::Vec2 m_anchor;
};

class ZOrderFrame : public Frame {
  public:
    static ZOrderFrame* create();
    void setZOrder(int z) { m_zOrder = z; }
    int getZOrder() const { return m_zOrder; }
    void applyState() override;
    Frame* clone() const override;

  private:
    int m_zOrder = 0;
};

// Sets a sprite's texture, by full path or by the name of a frame of the sprite-frame cache.
class TextureFrame : public Frame {
  public:
    static TextureFrame* create();
    // How a texture name reaches a node. By default an engine sprite shows the sprite frame of that
    // name, or else the image at that full path; a layer with its own sprites (lazy loading) may
    // install another applier. Other nodes are left alone.
    using Applier = void (*)(eng::Node* node, const std::string& textureName);
    static void setApplier(Applier applier);
    void setTextureName(const std::string& name) { m_textureName = name; }
    const std::string& getTextureName() const { return m_textureName; }
    void applyState() override;
    Frame* clone() const override;

  private:
    std::string m_textureName;
};

// Announces its event name to the action timeline's frame-event listeners when entered.
class EventFrame : public Frame {
  public:
    static EventFrame* create();
    void setEvent(const std::string& e) { m_event = e; }
    const std::string& getEvent() const { return m_event; }
    void onEnter(Frame* next, int currentFrameIndex) override;
    Frame* clone() const override;

  private:
    std::string m_event;
};

// Plays the animation of a nested layout. The runtime keeps the data; what entering does is
// decided by the layer that knows nested layouts (it overrides onEnter).
class InnerActionFrame : public Frame {
  public:
    enum Type { LoopAction = 0, NoLoopAction = 1, SingleFrame = 2 };
    static InnerActionFrame* create();
    void setInnerActionType(int t) { m_innerActionType = t; }
    int getInnerActionType() const { return m_innerActionType; }
    void setStartFrameIndex(int i) { m_startFrameIndex = i; }
    int getStartFrameIndex() const { return m_startFrameIndex; }
    void setEndFrameIndex(int i) { m_endFrameIndex = i; }
    int getEndFrameIndex() const { return m_endFrameIndex; }
    void setSingleFrameIndex(int i) { m_singleFrameIndex = i; }
    int getSingleFrameIndex() const { return m_singleFrameIndex; }
    // Setting a name also sets the by-name flag: the range then comes from the name.
    void setAnimationName(const std::string& name) {
        m_animationName = name;
        m_enterWithName = true;
    }
    const std::string& getAnimationName() const { return m_animationName; }
    void setEnterWithName(bool byName) { m_enterWithName = byName; }
    bool isEnterWithName() const { return m_enterWithName; }
    void onEnter(Frame* next, int currentFrameIndex) override {}
    Frame* clone() const override;

  protected:
    void cloneInnerAction(const InnerActionFrame* from);

    int m_innerActionType = LoopAction;
    int m_startFrameIndex = 0;
    int m_endFrameIndex = 0;
    int m_singleFrameIndex = 0;
    std::string m_animationName;
    bool m_enterWithName = false;
};

} // namespace timeline
