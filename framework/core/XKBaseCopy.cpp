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
// Sentinel for the z argument of cloneToNode: this value gives the clone the local z order of the
// node it was cloned from.
constexpr int kOwnZOrder = -99999;

// A zero divisor gives 0 instead of infinity, so a conversion against a node scaled to nothing
// yields a finite scale. 2 / 0.5 is 4, while 2 / 0 is 0.
float safeDiv(float a, float b) { return b != 0 ? a / b : 0.0f; }

// A copy of a plain engine child by the first kind that fits; null for any other node.
eng::Node* copyPlainNode(eng::Node* child) {
    eng::Node* made = nullptr;
    // The casts run in a fixed order and the first match wins, so a node that fits several kinds
    // is copied as the earliest of them. Keep that in mind when adding or moving a branch.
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
            // The texture is set up first, so the insets, size and stretch flag that follow are
            // applied on top of it. A source without a texture hands over just those three.
            if (nine->getTexture()) n->initWithTexture(nine->getTexture(), nine->getTextureRect());
            n->setCapInsets(nine->getCapInsets());
            n->setContentSize(nine->getContentSize());
            n->setScale9Enabled(nine->isScale9Enabled());
        }
        made = n;
    }
    // Both an unlisted kind and a failed create end here, and cloneSubNodes then adds nothing for
    // that child.
    if (!made) return nullptr;
    // These placement values are common to all the kinds above. Z order and tag are not set here
    // because cloneSubNodes passes them to addChild. The child's own children are not copied.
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
    const TouchState& sourceTouch = source->touchOrDefaults();
    if (withTouch) {
        // The setters are used rather than plain assignment because they also derive the click and
        // move capabilities, register a listener if the copy is already running, and avoid
        // creating touch state for an empty callback.
        copy->setOnTouchAble(sourceTouch.onTouchAble);
        copy->setOnClick(sourceTouch.onClick);
        copy->setOnDoubleClick(sourceTouch.onDoubleClick);
        copy->setOnMoveEnded(sourceTouch.onMoveEnded);
        copy->setOnTouchEnded(sourceTouch.onTouchEnded);
        copy->setOnMoving(sourceTouch.onMoving);
        copy->setOnWillMoveTo(sourceTouch.onWillMoveTo);
        copy->setOnTouchCancelled(sourceTouch.onTouchCancelled);
    }
    const std::string& userString = source->getUserString();
    // An empty user string is not carried over, so a string the copy already has survives.
    if (!userString.empty()) copy->setUserString(userString);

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
        // These flags must come after the callback setters, which overwrite m_clickAble and
        // m_moveAble. A source made clickable without any click callback shows why: setOnClick
        // with an empty callback turns the copy's flag off, and the assignment here turns it on
        // again.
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
    copy->setSelectedSpriteSuffix(source->m_selectedSuffix, source->getSelectedExtra().c_str(), false);
    copy->setIsSelected(source->m_selected);
    if (withTouch) {
        copy->m_zoomAble = source->m_zoomAble;
        copy->m_rotateAble = source->m_rotateAble;
        // The zoom limits live in the touch state, which is created on the copy just when one side
        // has it. If only the copy has one, its limits are overwritten with the defaults; if
        // neither does, there is nothing to carry over.
        if (source->m_touch || copy->m_touch) {
            TouchState& copyTouch = copy->ensureTouch();
            copyTouch.zoomMinScale = sourceTouch.zoomMinScale;
            copyTouch.zoomMaxScale = sourceTouch.zoomMaxScale;
        }
        // Set after setIsSelected above, so that copying the selected state cannot reach this
        // callback on the copy.
        copy->setOnSelected(sourceTouch.onSelected);
    }
    // From here on the values are copied whatever withTouch says.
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
        // A framework child is cloned through its own clone, with both flags handed down, even
        // when plain children are left out. Plain children are copied on request and one level
        // deep.
        if (XKBase* b = convertToXKBase(child)) {
            XKBase* c = b->clone(withTouch, withPlainChildren);
            // Z order and tag go in through addChild, so the copies keep the drawing order and can
            // be found by the same tags.
            if (c && c->nodeInstance()) copyNode->addChild(c->nodeInstance(), child->getLocalZOrder(), child->getTag());
        } else if (withPlainChildren) {
            if (eng::Node* made = copyPlainNode(child))
                copyNode->addChild(made, child->getLocalZOrder(), child->getTag());
        }
    }
}

// Clones this node and puts the clone under another parent so that it shows where, and as large
// as, the source does now. The clone is returned even when it could not be added; it then has no
// new parent and keeps the transform that clone gave it, so the caller must handle that case.
XKBase* XKBase::cloneToNode(eng::Node* node, int z, bool withTouch, bool withPlainChildren) {
    XKBase* c = clone(withTouch, withPlainChildren);
    eng::Node* cnode = c ? c->nodeInstance() : nullptr;
    eng::Node* self = nodeInstance();
    if (!cnode || !node || !self) {
        if (!node) xkLog("cloneToNode", "no node to add the clone to");
        return c;
    }
    // The values are computed from this node, not from the clone, which has no place in the scene
    // yet. They are expressed in the space of the future parent: a source with world scale 2 under
    // a node with world scale 4 gives the clone scale 0.5.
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
    if (!m_extra) return;
    Extra& x = *m_extra;
    if (x.followedBase) {
        // The extra record of the followed node is used without a test because followNode creates
        // it before adding this follower. A set followedBase therefore implies an entry in that
        // list, and both must be dropped together.
        auto& list = x.followedBase->m_extra->followers;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    // Balances the retain in followNode, which is taken for plain engine nodes alone. It has to
    // happen before the pointer is cleared.
    if (x.followedRetained && x.followed) x.followed->release();
    x.followed = nullptr;
    x.followedBase = nullptr;
    x.followedRetained = false;
    // Unscheduling depends on followScheduled, which followNode lowers for a moment when it wants
    // the old link removed but the per-frame step kept.
    if (x.followScheduled && m_scheduler) m_scheduler->unscheduleUpdate(this);
    x.followScheduled = false;
}

void XKBase::followNode(eng::Node* node, const eng::Vec2& offset, bool followScale, bool followRotation) {
    // Ending a following that never began leaves nothing to record.
    if (!node && !m_extra) return;
    Extra& x = ensureExtra();
    if (node && !x.followScheduled) {
        // The step is filed once and survives a change of target. Without a scheduler the flag
        // stays false, so the next followNode call with a node tries again.
        if (eng::Scheduler* scheduler = eng::Director::getInstance()->getScheduler()) {
            m_scheduler = scheduler;
            scheduler->scheduleUpdate(this, 0, false, [this](float) { followStep(); });
            x.followScheduled = true;
        }
    }
    if (!node) {
        stopFollowing();
    } else if (node != x.followed) {
        const bool scheduled = x.followScheduled;
        x.followScheduled = false; // keep the per-frame step while the link changes
        stopFollowing();
        x.followScheduled = scheduled;
        x.followed = node;
        // Calling again with the same node skips this whole branch, so no second list entry or
        // reference is made and just the offset and the two flags change.
        x.followedBase = convertToXKBase(node);
        if (x.followedBase) {
            // The list entry stands in for a reference: the follower does not keep the followed
            // node alive, and two nodes following each other form no reference cycle.
            x.followedBase->ensureExtra().followers.push_back(this);
        } else {
            node->retain();
            x.followedRetained = true;
        }
    }
    x.followOffset = offset;
    x.followScale = followScale;
    x.followRotation = followRotation;
}

void XKBase::followStep() {
    if (!m_extra || !m_extra->followed) return;
    const Extra& x = *m_extra;
    eng::Node* node = nodeInstance();
    // While either node is off the running scene the frame is skipped, but the link stays and
    // following resumes once both run again.
    if (!node || !x.followed->isRunning() || !node->isRunning()) return;
    eng::Node* followedParent = x.followed->getParent();
    eng::Node* parent = node->getParent();
    if (!followedParent || !parent) return;

    // The position goes through world space because the two nodes may have different parents. With
    // unscaled parents at x 100 and 50, a followed node at x 10 is at world x 110 and local x 60
    // here.
    const eng::Vec2 world = followedParent->convertToWorldSpace(x.followed->getPosition());
    // The offset is added after the conversion, so it is measured in the parent space of this node
    // and is scaled and turned along with that parent. In the example above an offset of 5 gives
    // 65.
    const eng::Vec2 target = parent->convertToNodeSpace(world) + x.followOffset;
    // Writing just on a difference spares the engine a position change in frames where nothing
    // moved; scale and rotation below do the same.
    if (node->getPositionX() != target.x || node->getPositionY() != target.y) node->setPosition(target);

    if (x.followScale) {
        // This is the local scale that makes both nodes equally large in the world, not the
        // followed node's own local scale.
        const eng::Vec2 s = getScaleFromNode(x.followed);
        if (node->getScaleX() != s.x || node->getScaleY() != s.y) {
            node->setScaleX(s.x);
            node->setScaleY(s.y);
        }
    }
    if (x.followRotation) {
        const eng::Vec2 r = getRotationFromNodeXY(x.followed);
        if (node->getRotationSkewX() != r.x) node->setRotationSkewX(r.x);
        if (node->getRotationSkewY() != r.y) node->setRotationSkewY(r.y);
    }
}

// ---- conversions --------------------------------------------------------------------------------

eng::Vec2 XKBase::getPositionWorld() const {
    eng::Node* node = nodeInstance();
    if (!node) return eng::Vec2();
    eng::Node* parent = node->getParent();
    // A node without a parent has its own position taken as the world position.
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

void XKBase::setPositionWorld(const eng::Vec2& position) {
    eng::Node* node = nodeInstance();
    // Unlike the getter, this does nothing without a parent, since there is no space to convert
    // into.
    if (!node || !node->getParent()) return;
    node->setPosition(node->getParent()->convertToNodeSpace(position));
}

eng::Vec2 XKBase::getPositionInNode(eng::Node* node) const {
    const eng::Vec2 world = getPositionWorld();
    // The result is in the inner space of the given node, as a child of it would use. A null node
    // gives the world position.
    return node ? node->convertToNodeSpace(world) : world;
}

eng::Vec2 XKBase::getPositionFromNode(eng::Node* node) const {
    // The reverse of getPositionInNode: where the given node lies, expressed in the parent space
    // of this one, so the result can be set as this node's position.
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
    // Each axis is the ratio of world scales, so 2 against 4 gives 0.5. An axis on which the given
    // node has world scale 0 gives 0.
    const eng::Vec2 mine = XKUtils::getNodeToWorldScale(nodeInstance());
    const eng::Vec2 theirs = XKUtils::getNodeToWorldScale(node);
    return eng::Vec2(safeDiv(mine.x, theirs.x), safeDiv(mine.y, theirs.y));
}

eng::Vec2 XKBase::getScaleFromNode(eng::Node* node) const {
    eng::Node* self = nodeInstance();
    const eng::Vec2 theirs = XKUtils::getNodeToWorldScale(node);
    // Divides by the parent's world scale and not this node's own, because the result is meant to
    // replace the own scale.
    const eng::Vec2 parent = XKUtils::getNodeToWorldScale(self ? self->getParent() : nullptr);
    return eng::Vec2(safeDiv(theirs.x, parent.x), safeDiv(theirs.y, parent.y));
}

float XKBase::getRotationInNode(eng::Node* node) const {
    // A plain difference that is not brought back into one turn: world rotations of 10 and 350
    // give -340, not 20.
    return XKUtils::getNodeToWorldRotation(nodeInstance()) - XKUtils::getNodeToWorldRotation(node);
}

float XKBase::getRotationFromNode(eng::Node* node) const {
    eng::Node* self = nodeInstance();
    // The parent's rotation is taken off because it is added again once the result is set on this
    // node.
    return XKUtils::getNodeToWorldRotation(node) - XKUtils::getNodeToWorldRotation(self ? self->getParent() : nullptr);
}

eng::Vec2 XKBase::getRotationInNodeXY(eng::Node* node) const {
    return XKUtils::getNodeToWorldRotationXY(nodeInstance()) - XKUtils::getNodeToWorldRotationXY(node);
}

eng::Vec2 XKBase::getRotationFromNodeXY(eng::Node* node) const {
    // Per-axis form of getRotationFromNode. followStep uses it so that a followed node with
    // different x and y rotation is matched on both axes.
    eng::Node* self = nodeInstance();
    return XKUtils::getNodeToWorldRotationXY(node) -
           XKUtils::getNodeToWorldRotationXY(self ? self->getParent() : nullptr);
}
