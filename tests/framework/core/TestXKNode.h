// A framework node for the mixin's tests: a plain engine node with XKBase as second base, the
// way the framework's node classes are built. Its content is the rectangle (0, 0, size) and it
// records the image swaps the mixin asks of it.
#pragma once

#include "framework/core/XKBase.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/scene/Node.h"

#include <string>
#include <vector>

class TestXKNode : public eng::Node, public XKBase {
  public:
    static TestXKNode* create(const eng::Size& size = eng::Size(100, 100), int kind = kTypeOther) {
        return eng::createAutoreleased<TestXKNode>([&](TestXKNode* n) {
            n->init();
            n->setContentSize(size);
            n->m_kind = kind;
            return true;
        });
    }

    // Alive-count, so tests can see a node was really freed.
    static int& liveCount() {
        static int count = 0;
        return count;
    }
    TestXKNode() { ++liveCount(); }
    ~TestXKNode() override { --liveCount(); }

    void onEnter() override {
        doOnEnter();
        eng::Node::onEnter();
    }
    void onExit() override {
        doOnExit();
        eng::Node::onExit();
    }

    void loadSpriteTexture(bool) override { ++loads; }
    void unloadSpriteTexture() override { ++unloads; }
    eng::Size getContentScaleSize() override { return getContentRectInWorld().size; }
    eng::Rect getContentRectInWorld() override {
        return getNodeToWorldAffineTransform().applyRect(getContentRectInNode());
    }
    eng::Rect getContentRectInNode() override { return eng::Rect(eng::Vec2(), getContentSize()); }
    XKBase* clone(bool withTouch, bool withPlainChildren) override {
        TestXKNode* c = create(getContentSize(), m_kind);
        copyProperties(this, c, withTouch);
        cloneSubNodes(this, c, withTouch, withPlainChildren);
        return c;
    }
    void loadSpriteTextureAddSuffix(const char* suffix, const char* extra, bool) override {
        swaps.push_back(std::string("+") + (suffix ? suffix : "") + (extra ? extra : ""));
    }
    void loadSpriteTextureRemoveSuffix(const char* suffix, bool) override {
        swaps.push_back(std::string("-") + (suffix ? suffix : ""));
    }

    int loads = 0;
    int unloads = 0;
    std::vector<std::string> swaps;

  protected:
    int xkInstanceKind() const override { return m_kind; }

  private:
    int m_kind = kTypeOther;
};
