// The framework's small actions, for use inside engine sequences.
//
// The six instant ones do their work once, when the action runs; they have no copy and no
// reverse (asking for either gives null). The random delay draws its length at creation and
// again every time it starts.
#pragma once

#include "engine/actions/Action.h"
#include "engine/actions/Delay.h"
#include "engine/base/RefCounted.h"
#include "engine/scene/Node.h"

// Makes the node given at creation visible (not the action's target). The node is held until the
// action has run, so a node removed meanwhile is never touched after it was freed.
class XKActionShow : public eng::ActionInstant {
  public:
    static XKActionShow* create(eng::Node* node);
    void update(float t) override;
    eng::ActionInstant* clone() const override { return nullptr; }
    eng::ActionInstant* reverse() const override { return nullptr; }

  private:
    eng::RefPtr<eng::Node> m_node;
};

// Makes the node given at creation invisible; held like XKActionShow's.
class XKActionHide : public eng::ActionInstant {
  public:
    static XKActionHide* create(eng::Node* node);
    void update(float t) override;
    eng::ActionInstant* clone() const override { return nullptr; }
    eng::ActionInstant* reverse() const override { return nullptr; }

  private:
    eng::RefPtr<eng::Node> m_node;
};

// Sets the target's local z-order.
class XKActionSetZOrder : public eng::ActionInstant {
  public:
    static XKActionSetZOrder* create(int z);
    void update(float t) override;
    eng::ActionInstant* clone() const override { return nullptr; }
    eng::ActionInstant* reverse() const override { return nullptr; }

  private:
    int m_z = 0;
};

// setEnabled(enabled, recursive) on the target's mixin; a plain target is left alone.
class XKActionSetEnabled : public eng::ActionInstant {
  public:
    static XKActionSetEnabled* create(bool enabled, bool recursive);
    void update(float t) override;
    eng::ActionInstant* clone() const override { return nullptr; }
    eng::ActionInstant* reverse() const override { return nullptr; }

  private:
    bool m_enabled = true;
    bool m_recursive = false;
};

// Sets the user tag of the target's mixin; a plain target is left alone.
class XKActionSetUserTag : public eng::ActionInstant {
  public:
    static XKActionSetUserTag* create(float tag);
    void update(float t) override;
    eng::ActionInstant* clone() const override { return nullptr; }
    eng::ActionInstant* reverse() const override { return nullptr; }

  private:
    float m_tag = 0;
};

// Stops the sound effect with that audio id.
class XKActionStopEffect : public eng::ActionInstant {
  public:
    static XKActionStopEffect* create(unsigned int audioId);
    void update(float t) override;
    eng::ActionInstant* clone() const override { return nullptr; }
    eng::ActionInstant* reverse() const override { return nullptr; }

  private:
    unsigned int m_audioId = 0;
};

// Waits min + randomInt((max - min) * 10000) / 10000 seconds, drawn anew at every start.
// Copy and reverse are the engine's plain delay of the length drawn last.
class XKActionDelayTimeRandom : public eng::Delay {
  public:
    static XKActionDelayTimeRandom* create(float min, float max);
    void startWithTarget(eng::Node* target) override;
    eng::Delay* clone() const override;
    eng::Delay* reverse() const override;

  private:
    void draw();
    float m_min = 0;
    float m_max = 0;
};
