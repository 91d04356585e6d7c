// XKBase copying, cloning, following and coordinate conversions.
//
// Following: the per-frame step is filed with the scheduler under this mixin. The follower holds
// no reference on a followed framework node; that node tells its followers when it is destroyed.
// A followed plain engine node cannot tell anyone, so it is held by one reference while followed.
#include "framework/core/XKBase.h"
#include "framework/core/XKLog.h"

#include "framework/services/XKUtils.h"

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/LayerGradient.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

#include "android/AndroidLog.h"

#include <algorithm>

namespace {
constexpr int kOwnZOrder = -99999;

float safeDiv(float a, float b) { return b != 0 ? a / b : 0.0f; }

// A copy of a plain engine child by the first kind that fits; null for any other node.
eng::Node* copyPlainNode(eng::Node* child) {
    eng::Node* made = nullptr;
    if (auto* sprite = dynamic_cast<eng::Sprite*>(child)) {
        eng::Sprite* s =
            sprite->getTexture() ? eng::Sprite::createWithTexture(sprite->getTexture()) : eng::Sprite::create();
        if (s) s->setBlendFunc(sprite->getBlendFunc());
        made = s;
    } else if (auto* gradient = dynamic_cast<eng::LayerGradient*>(child)) {
        eng::LayerGradient* g = eng::LayerGradient::create();
        if (g) {
            g->setContentSize(gradient->getContentSize());
            g->setStartColor(gradient->getStartColor());
            g->setStartOpacity(gradient->getStartOpacity());
            g->setEndColor(gradient->getEndColor());
            g->setEndOpacity(gradient->getEndOpacity());
            g->setVector(gradient->getVector());
        }
        made = g;
    } else if (auto* color = dynamic_cast<eng::LayerColor*>(child)) {
        eng::LayerColor* c = eng::LayerColor::create();
        if (c) {
            c->setContentSize(color->getContentSize());
            c->setColor(color->getColor());
            c->setOpacity(color->getOpacity());
        }
        made = c;
    } else if (auto* nine = dynamic_cast<eng::NineSliceSprite*>(child)) {
        eng::NineSliceSprite* n = eng::NineSliceSprite::create();
        if (n) {
            if (nine->getTexture()) n->initWithTexture(nine->getTexture(), nine->getTextureRect());
            n->setCapInsets(nine->getCapInsets());
            n->setContentSize(nine->getContentSize());
            n->setScale9Enabled(nine->isScale9Enabled());
        }
        made = n;
    }
    if (!made) return nullptr;
    made->setPosition(child->getPosition());
    made->setScale(child->getScale());
    made->setRotationSkewX(child->getRotationSkewX());
    made->setRotationSkewY(child->getRotationSkewY());
    made->setVisible(child->isVisible());
    made->setAnchorPoint(child->getAnchorPoint());
    return made;
}
} // namespace

// ---- copying ------------------------------------------------------------------------------------

void XKBase::copyProperties(XKBase* source, XKBase* copy, bool withTouch) {
    if (!source || !copy) return;
    if (withTouch) {
        copy->setOnTouchAble(source->m_onTouchAble);
        copy->setOnClick(source->m_onClick);
        copy->setOnDoubleClick(source->m_onDoubleClick);
        copy->setOnMoveEnded(source->m_onMoveEnded);
        copy->setOnTouchEnded(source->m_onTouchEnded);
        copy->setOnMoving(source->m_onMoving);
        copy->setOnWillMoveTo(source->m_onWillMoveTo);
        copy->setOnTouchCancelled(source->m_onTouchCancelled);
    }
    if (!source->m_userString.empty()) copy->m_userString = source->m_userString;

    eng::Node* from = source->nodeInstance();
    eng::Node* to = copy->nodeInstance();
    if (from && to) {
        to->setScaleX(from->getScaleX());
        to->setScaleY(from->getScaleY());
        to->setRotationSkewX(from->getRotationSkewX());
        to->setRotationSkewY(from->getRotationSkewY());
        to->setAnchorPoint(from->getAnchorPoint());
        to->setPosition(from->getPositionX(), from->getPositionY());
        to->setVisible(from->isVisible());
        to->setName(from->getName());
    }

    if (withTouch) {
        copy->m_moveAble = source->m_moveAble;
        copy->m_horizontalMove = source->m_horizontalMove;
        copy->m_verticalMove = source->m_verticalMove;
        copy->m_clickAble = source->m_clickAble;
        copy->m_touchPriority = source->m_touchPriority;
        copy->m_swallowTouches = source->m_swallowTouches;
        copy->m_moveEffect = source->m_moveEffect;
        copy->m_clickEffect = source->m_clickEffect;
        copy->m_effectColor = source->m_effectColor;
        copy->m_effectOpacity = source->m_effectOpacity;
        copy->m_effectColorEnabled = source->m_effectColorEnabled;
        copy->m_effectOpacityEnabled = source->m_effectOpacityEnabled;
    }
    if (source->m_hasCustomTouchRect)
        copy->setCustomizeTouchRect(source->m_customTouchRect, source->m_customTouchRectInNode);
    copy->setSelectedSpriteSuffix(source->m_selectedSuffix, source->m_selectedExtra.c_str(), false);
    copy->setIsSelected(source->m_selected);
    if (withTouch) {
        copy->m_zoomAble = source->m_zoomAble;
        copy->m_rotateAble = source->m_rotateAble;
        copy->m_zoomMinScale = source->m_zoomMinScale;
        copy->m_zoomMaxScale = source->m_zoomMaxScale;
        copy->setOnSelected(source->m_onSelected);
    }
    copy->m_relativeMove = source->m_relativeMove;
    copy->m_enabled = source->m_enabled;
    copy->m_invisibleTouchAble = source->m_invisibleTouchAble;
    copy->m_userTag = source->m_userTag;
}

void XKBase::cloneSubNodes(eng::Node* sourceNode, eng::Node* copyNode, bool withTouch, bool withPlainChildren) {
    if (!sourceNode || !copyNode) return;
    const auto& children = sourceNode->getChildren();
    for (size_t i = 0; i < children.size(); ++i) {
        eng::Node* child = children.at(i);
        if (XKBase* b = convertToXKBase(child)) {
            XKBase* c = b->clone(withTouch, withPlainChildren);
            if (c && c->nodeInstance()) copyNode->addChild(c->nodeInstance(), child->getLocalZOrder(), child->getTag());
        } else if (withPlainChildren) {
            if (eng::Node* made = copyPlainNode(child))
                copyNode->addChild(made, child->getLocalZOrder(), child->getTag());
        }
    }
}

XKBase* XKBase::cloneToNode(eng::Node* node, int z, bool withTouch, bool withPlainChildren) {
    XKBase* c = clone(withTouch, withPlainChildren);
    eng::Node* cnode = c ? c->nodeInstance() : nullptr;
    eng::Node* self = nodeInstance();
    if (!cnode || !node || !self) {
        if (!node) xkLog("cloneToNode", "no node to add the clone to");
        return c;
    }
    cnode->setPosition(getPositionInNode(node));
    cnode->setRotation(getRotationInNode(node));
    const eng::Vec2 s = getScaleInNode(node);
    cnode->setScaleX(s.x);
    cnode->setScaleY(s.y);
    node->addChild(cnode, z == kOwnZOrder ? self->getLocalZOrder() : z);
    return c;
}

// ---- following ----------------------------------------------------------------------------------

void XKBase::stopFollowing() {
    if (m_followedBase) {
        auto& list = m_followedBase->m_followers;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    if (m_followedRetained && m_followed) m_followed->release();
    m_followed = nullptr;
    m_followedBase = nullptr;
    m_followedRetained = false;
    if (m_followScheduled && m_scheduler) m_scheduler->unscheduleUpdate(this);
    m_followScheduled = false;
}

void XKBase::followNode(eng::Node* node, const eng::Vec2& offset, bool followScale, bool followRotation) {
    if (node && !m_followScheduled) {
        if (eng::Scheduler* scheduler = eng::Director::getInstance()->getScheduler()) {
            m_scheduler = scheduler;
            scheduler->scheduleUpdate(this, 0, false, [this](float) { followStep(); });
            m_followScheduled = true;
        }
    }
    if (!node) {
        stopFollowing();
    } else if (node != m_followed) {
        const bool scheduled = m_followScheduled;
        m_followScheduled = false; // keep the per-frame step while the link changes
        stopFollowing();
        m_followScheduled = scheduled;
        m_followed = node;
        m_followedBase = convertToXKBase(node);
        if (m_followedBase) {
            m_followedBase->m_followers.push_back(this);
        } else {
            node->retain();
            m_followedRetained = true;
        }
    }
    m_followOffset = offset;
    m_followScale = followScale;
    m_followRotation = followRotation;
}

void XKBase::followStep() {
    if (!m_followed) return;
    eng::Node* node = nodeInstance();
    if (!node || !m_followed->isRunning() || !node->isRunning()) return;
    eng::Node* followedParent = m_followed->getParent();
    eng::Node* parent = node->getParent();
    if (!followedParent || !parent) return;

    const eng::Vec2 world = followedParent->convertToWorldSpace(m_followed->getPosition());
    const eng::Vec2 target = parent->convertToNodeSpace(world) + m_followOffset;
    if (node->getPositionX() != target.x || node->getPositionY() != target.y) node->setPosition(target);

    if (m_followScale) {
        const eng::Vec2 s = getScaleFromNode(m_followed);
        if (node->getScaleX() != s.x || node->getScaleY() != s.y) {
            node->setScaleX(s.x);
            node->setScaleY(s.y);
        }
    }
    if (m_followRotation) {
        const eng::Vec2 r = getRotationFromNodeXY(m_followed);
        if (node->getRotationSkewX() != r.x) node->setRotationSkewX(r.x);
        if (node->getRotationSkewY() != r.y) node->setRotationSkewY(r.y);
    }
}

// ---- conversions --------------------------------------------------------------------------------

eng::Vec2 XKBase::getPositionWorld() const {
    eng::Node* node = nodeInstance();
    if (!node) return eng::Vec2();
    eng::Node* parent = node->getParent();
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

void XKBase::setPositionWorld(const eng::Vec2& position) {
    eng::Node* node = nodeInstance();
    if (!node || !node->getParent()) return;
    node->setPosition(node->getParent()->convertToNodeSpace(position));
}

eng::Vec2 XKBase::getPositionInNode(eng::Node* node) const {
    const eng::Vec2 world = getPositionWorld();
    return node ? node->convertToNodeSpace(world) : world;
}

eng::Vec2 XKBase::getPositionFromNode(eng::Node* node) const {
    eng::Node* self = nodeInstance();
    if (!node || !self) return eng::Vec2();
    const eng::Vec2 world =
        node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition()) : node->getPosition();
    return self->getParent() ? self->getParent()->convertToNodeSpace(world) : world;
}

void XKBase::setPositionFromNode(eng::Node* node) {
    if (!node || !node->getParent()) return;
    setPositionWorld(node->getParent()->convertToWorldSpace(node->getPosition()));
}

eng::Vec2 XKBase::getScaleInNode(eng::Node* node) const {
    const eng::Vec2 mine = XKUtils::getNodeToWorldScale(nodeInstance());
    const eng::Vec2 theirs = XKUtils::getNodeToWorldScale(node);
    return eng::Vec2(safeDiv(mine.x, theirs.x), safeDiv(mine.y, theirs.y));
}

eng::Vec2 XKBase::getScaleFromNode(eng::Node* node) const {
    eng::Node* self = nodeInstance();
    const eng::Vec2 theirs = XKUtils::getNodeToWorldScale(node);
    const eng::Vec2 parent = XKUtils::getNodeToWorldScale(self ? self->getParent() : nullptr);
    return eng::Vec2(safeDiv(theirs.x, parent.x), safeDiv(theirs.y, parent.y));
}

float XKBase::getRotationInNode(eng::Node* node) const {
    return XKUtils::getNodeToWorldRotation(nodeInstance()) - XKUtils::getNodeToWorldRotation(node);
}

float XKBase::getRotationFromNode(eng::Node* node) const {
    eng::Node* self = nodeInstance();
    return XKUtils::getNodeToWorldRotation(node) - XKUtils::getNodeToWorldRotation(self ? self->getParent() : nullptr);
}

eng::Vec2 XKBase::getRotationInNodeXY(eng::Node* node) const {
    return XKUtils::getNodeToWorldRotationXY(nodeInstance()) - XKUtils::getNodeToWorldRotationXY(node);
}

eng::Vec2 XKBase::getRotationFromNodeXY(eng::Node* node) const {
    eng::Node* self = nodeInstance();
    return XKUtils::getNodeToWorldRotationXY(node) -
           XKUtils::getNodeToWorldRotationXY(self ? self->getParent() : nullptr);
}
