// XKButton: title, click / idle / jump animations and the click sound.
#include "framework/widgets/XKButton.h"

#include "framework/core/XKTouchEvent.h"
#include "framework/services/XKUtils.h"

#include "engine/actions/Actions.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/text/Label.h"

// Runs the button's animations as tagged actions and hooks them into the touch events. Scale steps
// are computed from the saved scale, not the current one, so a bounce that starts while the button
// is already distorted still comes back to the right size. A click or press stops the idle action
// by its tag, and the click and release bounces end with a callback that starts it again. The
// press handlers share m_pressed, which tells whether the squash is on, so a finger crossing the
// edge plays one animation per crossing. The title setters share one label, made when first
// needed.
XKButton::ClickAniType XKButton::s_defaultClickAniType = XKButton::kClickAniNone;
XKButton::NormalAniType XKButton::s_defaultNormalAniType = XKButton::kNormalAniNone;
std::string XKButton::s_defaultClickSoundName;

namespace {
using eng::ScaleTo;
using eng::Sequence;

// Scale to k times the saved scale s, on both axes or per axis.
eng::FiniteTimeAction* scaleTo(float d, float k, float s) { return ScaleTo::create(d, k * s, k * s); }
// With a saved scale of 2, factors of 0.95 and 1 scale the node to 1.9 by 2, so a button that was
// laid out enlarged keeps its proportions.
eng::FiniteTimeAction* scaleTo(float d, float kx, float ky, float s) { return ScaleTo::create(d, kx * s, ky * s); }
} // namespace

XKButton* XKButton::create(const char* file) {
    return eng::createAutoreleased<XKButton>([&](XKButton* b) { return b->initWithFile(file, true); });
}

XKButton* XKButton::create() {
    return eng::createAutoreleased<XKButton>([](XKButton* b) { return b->init(); });
}

XKButton* XKButton::createAwaitingImage() {
    return eng::createAutoreleased<XKButton>([](XKButton* b) { return b->initAwaitingImage(); });
}

XKButton::XKButton()
    : m_clickAniType(s_defaultClickAniType), m_normalAniType(s_defaultNormalAniType),
      m_clickSoundName(s_defaultClickSoundName) {
    keepContentSize(true);
}

XKButton::~XKButton() = default;

// ---- title ----------------------------------------------------------------------------------------

void XKButton::addTitle(eng::Label* label, const eng::Rgb8& color) {
    label->setTextColor(eng::Rgba8(color, 255));
    label->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    const eng::Size& size = getContentSize();
    label->setPosition(size.width / 2, size.height / 2);
    getProtectedNode()->addChild(label, 1);
    m_titleControl = label;
}

// Makes an empty, hidden label for setters that may be called before any text exists. It leaves
// m_titleControl null when the label can't be made, so callers test the field again afterwards.
void XKButton::checkLabelControl() {
    if (m_titleControl) return;
    eng::Label* label = eng::Label::create();
    if (!label) return;
    label->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    const eng::Size& size = getContentSize();
    label->setPosition(size.width / 2, size.height / 2);
    label->setVisible(false);
    getProtectedNode()->addChild(label, 1);
    m_titleControl = label;
}

void XKButton::setTitle(const char* text) {
    checkLabelControl();
    if (!m_titleControl) return;
    m_titleControl->setString(text ? text : "");
    // Null and empty text both hide the label but keep it, so its font and colour last until the
    // next text.
    m_titleControl->setVisible(text && *text);
}

void XKButton::setTitle(const char* text, const char* fontFile, float fontSize, const eng::Rgb8& color) {
    if (m_titleControl) return;
    eng::Label* label = eng::Label::createWithTTF(text ? text : "", fontFile ? fontFile : "", fontSize);
    if (label) addTitle(label, color);
}

void XKButton::setTitleSystemFont(const char* text, const char* fontName, float fontSize, const eng::Rgb8& color) {
    if (m_titleControl) return;
    eng::Label* label = eng::Label::createWithSystemFont(text ? text : "", fontName ? fontName : "", fontSize);
    if (label) addTitle(label, color);
}

void XKButton::setTitleFont(const char* fontFile) {
    checkLabelControl();
    if (!m_titleControl) return;
    // The whole configuration is read, changed in one field and set again, which keeps the label's
    // size and other font settings.
    eng::TTFConfig config = m_titleControl->getTTFConfig();
    config.fontFilePath = fontFile ? fontFile : "";
    m_titleControl->setTTFConfig(config);
}

void XKButton::setTitleColor(const eng::Rgb8& color) {
    checkLabelControl();
    if (m_titleControl) m_titleControl->setColor(color);
}

void XKButton::setTitleFontSize(float size) {
    checkLabelControl();
    if (!m_titleControl) return;
    eng::TTFConfig config = m_titleControl->getTTFConfig();
    // The font path tells the two kinds of label apart: a TTF label takes its size through its
    // configuration, one without a font file through the system font size.
    if (!config.fontFilePath.empty()) {
        config.fontSize = size;
        m_titleControl->setTTFConfig(config);
    } else {
        m_titleControl->setSystemFontSize(size);
    }
}

// ---- animation types ------------------------------------------------------------------------------

void XKButton::setClickAniType(ClickAniType type) {
    m_clickAniType = type;
    // Before the button runs in a scene this step is skipped; onEnterTransitionDidFinish makes it
    // later from the stored type.
    if (type == kClickAniPress && isRunning()) setMoveAble(true);
}

void XKButton::setNormalAniType(NormalAniType type) {
    m_normalAniType = type;
    if (isRunning()) playNormalAni();
}

// Restarts the idle animation from its first step. The old action is stopped before the type is
// looked at, so calling this with no idle type simply ends the animation.
void XKButton::playNormalAni() {
    stopActionByTag(kTagIdle);
    const float s = getSavedScale();
    eng::ActionInterval* pass = nullptr;
    switch (m_normalAniType) {
    case kNormalAniBounce:
        pass =
            Sequence::create(eng::Delay::create(5), scaleTo(0.1f, 1.2f, s), scaleTo(0.1f, 1, s),
                             scaleTo(0.1f, 1.15f, s), scaleTo(0.1f, 1, s), scaleTo(0.1f, 1.1f, s), scaleTo(0.1f, 1, s));
        break;
    case kNormalAniBreath:
        pass = Sequence::create(scaleTo(1, 0.8f, s), scaleTo(1, 1, s));
        break;
    case kNormalAniSquash:
        pass = Sequence::create(scaleTo(1, 0.95f, 1, s), scaleTo(1, 1, 0.95f, s));
        break;
    default:
        return;
    }
    // One pass is repeated without end. For the bounce type a pass is 5 seconds of rest and six
    // steps of 0.1 seconds, 5.6 seconds in all.
    eng::Action* idle = eng::RepeatForever::create(pass);
    idle->setTag(kTagIdle);
    runAction(idle);
}

bool XKButton::playClickAniScale() {
    // The running bounce is found by its tag, so no separate flag has to be kept in step with the
    // action.
    if (getActionByTag(kTagClickBounce)) return false;
    // Idle and jump must stop before the bounce starts, or they would go on changing the node
    // alongside it. The callback at the end of the sequence brings back the idle animation, but
    // not the jump.
    stopActionByTag(kTagIdle);
    stopActionByTag(kTagJump);
    const float s = getSavedScale();
    eng::Action* bounce = Sequence::create(scaleTo(0.1f, 1.2f, s), scaleTo(0.1f, 1, s), scaleTo(0.1f, 1.15f, s),
                                           scaleTo(0.1f, 1, s), scaleTo(0.1f, 1.1f, s), scaleTo(0.1f, 1, s),
                                           eng::CallFunction::create([this] { playNormalAni(); }));
    bounce->setTag(kTagClickBounce);
    runAction(bounce);
    return true;
}

void XKButton::playJumpAni() {
    stopActionByTag(kTagIdle);
    auto move = [](float dy) { return eng::MoveBy::create(0.3f, eng::Vec2(0, dy)); };
    // The four moves add up to zero (5 - 5 - 5 + 5), so the button ends each round where it began.
    // A round takes 1.2 seconds, three of them 3.6, and the rest brings one cycle to 6.6 seconds.
    eng::Action* jump = eng::RepeatForever::create(Sequence::create(
        eng::Repeat::create(Sequence::create(move(5), move(-5), move(-5), move(5)), 3), eng::Delay::create(3)));
    jump->setTag(kTagJump);
    runAction(jump);
}

void XKButton::onEnterTransitionDidFinish() {
    XKSpriteImageView::onEnterTransitionDidFinish();
    // The scale must be saved before playNormalAni reads it, or the first idle pass would scale to
    // a stale value.
    saveCurrentScale();
    playNormalAni();
    if (m_clickAniType == kClickAniPress) setMoveAble(true);
}

// ---- mixin handlers -------------------------------------------------------------------------------

void XKButton::doEventClick(eng::Node* node, XKTouchEvent* event) {
    // The bounce is started inside the condition, and only for the scale type. Other types go
    // straight on to the sound and the callbacks.
    if (m_clickAniType == kClickAniScale && !playClickAniScale()) return;
    if (!m_clickSoundName.empty()) XKUtils::playEffect(m_clickSoundName, false, 1.0f);
    XKSpriteImageView::doEventClick(node, event);
}

void XKButton::runPressSquash(eng::Node* target) {
    const float s = getSavedScale();
    eng::Action* squash = scaleTo(0.1f, 1.1f, 0.8f, s);
    squash->setTag(kTagPress);
    target->runAction(squash);
}

bool XKButton::doEventTouchAble(eng::Node* node, XKTouchEvent* event) {
    if (m_clickAniType == kClickAniPress) {
        eng::Node* target = node ? node : this;
        target->stopActionByTag(kTagIdle);
        // A release bounce left from the previous tap would pull the scale back up against the new
        // squash.
        target->stopActionByTag(kTagRelease);
        m_pressed = true;
        runPressSquash(target);
    }
    return XKSpriteImageView::doEventTouchAble(node, event);
}

bool XKButton::doEventWillMoveTo(eng::Node* node, XKTouchEvent* event) {
    if (m_clickAniType != kClickAniPress) return XKSpriteImageView::doEventWillMoveTo(node, event);
    eng::Node* target = node ? node : this;
    // A missing event counts as outside, so the squash is let go rather than held.
    const bool inside = event && containsTouchLocation(event->touch);
    if (inside && !m_pressed) {
        m_pressed = true;
        target->stopActionByTag(kTagRelease);
        runPressSquash(target);
    } else if (!inside && m_pressed) {
        m_pressed = false;
        target->stopActionByTag(kTagRelease);
        const float s = getSavedScale();
        eng::Action* off = Sequence::create(scaleTo(0.1f, 1.2f, s), scaleTo(0.1f, 1, 1, s), scaleTo(0.1f, 1.12f, s),
                                            scaleTo(0.1f, 1, s), scaleTo(0.1f, 1.05f, s), scaleTo(0.1f, 1, s));
        off->setTag(kTagRelease);
        target->runAction(off);
    }
    XKSpriteImageView::doEventWillMoveTo(node, event);
    // Never moved by the drag; the will-move callback still ran.
    return false;
}

void XKButton::doEventTouchEnded(eng::Node* node, XKTouchEvent* event) {
    // When the finger has already slid off, m_pressed is false and the bounce has been played by
    // the move handler, so nothing is played twice here.
    if (m_clickAniType == kClickAniPress && m_pressed) {
        m_pressed = false;
        eng::Node* target = node ? node : this;
        target->stopActionByTag(kTagRelease);
        const float s = getSavedScale();
        // The six steps take 0.54 seconds together, after which the callback restarts the idle
        // animation.
        eng::Action* release = Sequence::create(
            scaleTo(0.07f, 1.2f, s), scaleTo(0.1f, 1, 1, s), scaleTo(0.08f, 1.1f, s), scaleTo(0.1f, 1, s),
            scaleTo(0.09f, 1.05f, s), scaleTo(0.1f, 1, s), eng::CallFunction::create([this] { playNormalAni(); }));
        release->setTag(kTagRelease);
        target->runAction(release);
    }
    XKSpriteImageView::doEventTouchEnded(node, event);
}
