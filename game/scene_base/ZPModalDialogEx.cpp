// ZPModalDialogEx: show and close animations 1 to 9, the button pop-ins and the close-done call-back.
#include "game/scene_base/ZPModalDialogEx.h"

#include "engine/actions/Actions.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/core/Director.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSprite.h"
#include "game/shell/Common.h"
#include "game/shell/ShellLog.h"

namespace {

// Ease-in and ease-out of rate 1 keep an even pace; they stay named so the motions read as designed.
eng::ActionInterval* easeOut(eng::ActionInterval* action) { return eng::Ease::out(action, 1.0f); }
eng::ActionInterval* easeIn(eng::ActionInterval* action) { return eng::Ease::in(action, 1.0f); }
// Fast at first and slowing toward the end, so a motion settles into place; sineIn is the reverse.
eng::ActionInterval* sineOut(eng::ActionInterval* action) {
    return eng::Ease::create(action, eng::ease::Type::SineOut);
}
eng::ActionInterval* sineIn(eng::ActionInterval* action) { return eng::Ease::create(action, eng::ease::Type::SineIn); }

float windowHeight() { return eng::Director::getInstance()->getWinSize().height; }

// Scales are set on X and Y only: the one-value setter also sets the depth scale, which the scale
// actions never bring back, and a depth scale of 0 leaves the node unable to map touches into itself.

} // namespace

ZPModalDialogEx* ZPModalDialogEx::create(XKBase* content, bool removeOnClose) {
    return eng::createAutoreleased<ZPModalDialogEx>([&](ZPModalDialogEx* dialog) {
        if (!dialog->init(content, removeOnClose)) return false;
        dialog->m_buttonInterval = kDefaultButtonInterval;
        return true;
    });
}

ZPModalDialogEx::~ZPModalDialogEx() {
    // The content's animations end in calls back into this object: stop them while it still exists.
    if (eng::Node* node = getContentNode()) node->stopAllActions();
}

bool ZPModalDialogEx::init(XKBase* content, bool removeOnClose) {
    if (!ZPModalDialog::init(content, removeOnClose)) return false;
    // init clears the close-done callback, so it has to be set after creation.
    m_onCloseDone = nullptr;
    return true;
}

void ZPModalDialogEx::onDialogShown() { ZPModalDialog::onDialogShown(); }

void ZPModalDialogEx::onDialogClosedDone() {
    if (!m_onCloseDone) return;
    // The callback may drop the last outside reference to the dialog; this one keeps it alive
    // until the call returns.
    eng::RefPtr<ZPModalDialog> keep(this);
    // A copy is called, so the callback may replace or clear the member without destroying the
    // function that is running.
    const DialogCallback callback = m_onCloseDone;
    callback(this);
}

// ---- show -------------------------------------------------------------------------------------------

void ZPModalDialogEx::doShowAnimation(int type) {
    Common::sound.play("Common:popup");
    eng::Node* node = getContentNode();
    if (!node) return;
    // Drops a close animation still in progress, whose final step would otherwise report the
    // dialog closed after it has been shown again.
    node->stopAllActions();

    if (m_hasSlideRestPosition) {
        // A slide-out leaves the content outside the window. Its old position has to be back
        // before it is read below, or the slide-in would take the outside point as its goal.
        if (type == 6 || type == 7) node->setPosition(m_slideRestPosition);
        m_hasSlideRestPosition = false;
    }

    // The saved scale is used because a close may have left the current one at 0 or squashed. With
    // 0.8 saved, an overshoot of 1.1 goes to 0.88 and then settles at 0.8.
    const float s = m_content->getSavedScale();
    const eng::Vec2 at = node->getPosition();
    const float h = node->getContentSize().height;
    // Makes a fresh action at each call, to be the last step of a sequence, so the dialog counts
    // as shown only when the motion has ended.
    auto done = [this] { return eng::CallFunction::create([this] { onDialogShown(); }); };

    switch (type) {
    case 1:
    case 2:
        // The base class plays these two; `done` is not used, so reporting the dialog as shown is
        // left to it.
        ZPModalDialog::doShowAnimation(type);
        break;
    case 3:
        // Mask, fade and the two scale steps (0.15 + 0.15) all take 0.3 s and so end together.
        // Types 5 and 8 match their times in the same way.
        setMaskDuration(0.3f);
        m_content->runActionFadeInSavedOpacity(0.3f, 0, true, 0, false);
        node->runAction(eng::Sequence::create(eng::Show::create(), easeOut(eng::ScaleTo::create(0.15f, 1.1f * s)),
                                              easeOut(eng::ScaleTo::create(0.15f, s)), done()));
        break;
    case 4:
        // Grows from nothing, so it needs no fade.
        node->setScale(0.0f, 0.0f);
        node->runAction(eng::Sequence::create(eng::Show::create(), easeOut(eng::ScaleTo::create(0.25f, 1.1f * s)),
                                              easeOut(eng::ScaleTo::create(0.25f, s)), done()));
        break;
    case 5:
        setMaskDuration(0.2f);
        // Starts half as large again and shrinks into place while it fades in.
        node->setScale(1.5f * s, 1.5f * s);
        m_content->runActionFadeInSavedOpacity(0.2f, 0, true, 0, false);
        node->runAction(eng::Sequence::create(eng::Show::create(), easeOut(eng::ScaleTo::create(0.2f, s)), done()));
        break;
    case 6:
        // With a window 640 high, content 400 high and a rest height of 320, it starts at 850,
        // passes the rest point to 270 and comes back to 320. The relative last step ends at rest
        // because it undoes the 50 of the step before.
        node->setPosition(at.x, windowHeight() + h / 2 + 10);
        // The slide animates only the position, so the scale has to be set outright.
        node->setScale(s, s);
        node->runAction(eng::Sequence::create(eng::Show::create(),
                                              sineOut(eng::MoveTo::create(0.3f, eng::Vec2(at.x, at.y - 50))),
                                              sineOut(eng::MoveBy::create(0.2f, eng::Vec2(0, 50))), done()));
        break;
    case 7:
        // The mirror of type 6: content 400 high starts at -210, rises 50 past its rest point and
        // drops back.
        node->setPosition(at.x, -h / 2 - 10);
        node->setScale(s, s);
        node->runAction(eng::Sequence::create(eng::Show::create(),
                                              sineOut(eng::MoveTo::create(0.3f, eng::Vec2(at.x, at.y + 50))),
                                              sineOut(eng::MoveBy::create(0.2f, eng::Vec2(0, -50))), done()));
        break;
    case 8:
        setMaskDuration(0.4f);
        // Opens from a thin strip: for a scale of 1 it goes from 0.3 x 0.05 to 0.9 x 0.2 and then
        // to full size, in 0.23 + 0.17 = 0.4 s.
        node->setScale(0.3f * s, 0.05f * s);
        m_content->runActionFadeInSavedOpacity(0.4f, 0, true, 0, false);
        node->runAction(eng::Sequence::create(eng::Show::create(),
                                              sineIn(eng::ScaleTo::create(0.23f, 0.9f * s, 0.2f * s)),
                                              sineOut(eng::ScaleTo::create(0.17f, s, s)), done()));
        break;
    case 9:
        node->setVisible(true);
        // No action runs for this type, so the dialog is reported shown at once, before the
        // buttons are started.
        onDialogShown();
        break;
    default:
        break; // the content stays hidden and the dialog never counts as shown
    }
    // Button delays count from here and not from the end of the content's motion, so the two can
    // overlap.
    playButtonShowAni();
}

void ZPModalDialogEx::playButtonShowAni() {
    // Checked before the cast, so content that is no layout is logged only when there are buttons
    // to show.
    if (m_buttonNames.empty()) return;
    auto* layout = dynamic_cast<XKLayerJson*>(getContentNode());
    if (!layout) {
        shellLog("ZPModalDialogEx::playButtonShowAni", "the content is not a layout; no buttons pop in");
        return;
    }
    for (size_t i = 0; i < m_buttonNames.size(); ++i) {
        XKSprite* button = layout->getSubSprite(m_buttonNames[i]);
        // A missing button is passed over but still uses its turn, so the later ones keep their
        // times.
        if (!button) continue;
        // Each axis keeps its own saved value, so a stretched button returns to its own
        // proportions.
        const float sx = button->getSavedScaleX();
        const float sy = button->getSavedScaleY();
        button->setScale(0.0f, 0.0f);
        // With an interval of 0.1, the third button waits 0.2 s longer than the first. Until its
        // turn it stays at scale 0 and cannot be seen.
        button->runAction(eng::Sequence::create(eng::Delay::create(kButtonFirstDelay + i * m_buttonInterval),
                                                easeOut(eng::ScaleTo::create(0.15f, 1.1f * sx, 1.1f * sy)),
                                                easeOut(eng::ScaleTo::create(0.15f, sx, sy))));
    }
}

// ---- close ------------------------------------------------------------------------------------------

void ZPModalDialogEx::doCloseAnimation(int type) {
    Common::sound.play("Common:close");
    eng::Node* node = getContentNode();
    if (!node) return;
    // Ends a show still in progress, so its last step cannot report the dialog shown during the
    // close.
    node->stopAllActions();

    const float s = m_content->getSavedScale();
    const float h = node->getContentSize().height;
    const eng::Vec2 at = node->getPosition();
    // Placed last in each sequence, because the callback it leads to may release the dialog.
    auto done = [this] { return eng::CallFunction::create([this] { onDialogClosedDone(); }); };

    switch (type) {
    case 1:
        // The two times given to the fade add up to the 0.4 s that the swelling and shrinking
        // take.
        m_content->runActionFadeOut(0.2f, 0.2f, false, 0, false);
        node->runAction(eng::Sequence::create(eng::ScaleTo::create(0.2f, 1.3f * s),
                                              eng::ScaleTo::create(0.2f, 0.1f * s), eng::Hide::create(), done()));
        break;
    case 2:
        m_content->runActionFadeOut(0.2f, 0.3f, false, 0, false);
        // BackIn first moves a little the opposite way, so content larger than the target swells
        // before it shrinks. Hide waits until both halves of the spawn are over.
        node->runAction(eng::Sequence::create(
            eng::Spawn::create(eng::FadeTo::create(0.5f, 0),
                               eng::Ease::create(eng::ScaleTo::create(0.5f, 0.5f), eng::ease::Type::BackIn)),
            eng::Hide::create(), done()));
        break;
    case 3:
        m_content->runActionFadeOut(0.3f, 0, false, 0, false);
        // A show cut off midway can leave any scale, so the motion starts from the saved one.
        node->setScale(s, s);
        node->runAction(eng::Sequence::create(easeIn(eng::ScaleTo::create(0.15f, 1.1f * s)),
                                              easeIn(eng::ScaleTo::create(0.15f, s)), eng::Hide::create(), done()));
        break;
    case 4:
        node->setScale(s, s);
        node->runAction(eng::Sequence::create(easeIn(eng::ScaleTo::create(0.15f, 1.1f * s)),
                                              easeIn(eng::ScaleTo::create(0.15f, 0)), eng::Hide::create(), done()));
        break;
    case 5:
        m_content->runActionFadeOut(0.2f, 0, false, 0, false);
        node->setScale(s, s);
        // The show of type 5 in reverse: it grows to one and a half times its size while fading
        // out.
        node->runAction(
            eng::Sequence::create(easeIn(eng::ScaleTo::create(0.2f, 1.5f * s)), eng::Hide::create(), done()));
        break;
    case 6:
        // Remembered before the content moves away, for the next slide-in to return to.
        m_slideRestPosition = at;
        m_hasSlideRestPosition = true;
        node->setScale(s, s);
        // It dips 50 first and then leaves at the top. No Hide is needed, since it ends outside
        // the window: 320, 270, then 850 with the sizes used for the show.
        node->runAction(eng::Sequence::create(
            sineOut(eng::MoveBy::create(0.2f, eng::Vec2(0, -50))),
            sineOut(eng::MoveTo::create(0.3f, eng::Vec2(at.x, windowHeight() + h / 2 + 10))), done()));
        break;
    case 7:
        m_slideRestPosition = at;
        m_hasSlideRestPosition = true;
        node->setScale(s, s);
        // The mirror of type 6: up by 50, then out below the bottom edge.
        node->runAction(eng::Sequence::create(sineOut(eng::MoveBy::create(0.2f, eng::Vec2(0, 50))),
                                              sineOut(eng::MoveTo::create(0.3f, eng::Vec2(at.x, -h / 2 - 10))),
                                              done()));
        break;
    case 8:
        m_content->runActionFadeOut(0.4f, 0, false, 0, false);
        node->setScale(s, s);
        // Runs the show of type 8 backwards, with its two times swapped. The fade lasts the same
        // 0.4 s, so the strip left at the end is already transparent.
        node->runAction(eng::Sequence::create(sineIn(eng::ScaleTo::create(0.17f, 0.9f * s, 0.2f * s)),
                                              sineOut(eng::ScaleTo::create(0.23f, 0.3f * s, 0.05f * s)), done()));
        break;
    case 9:
        node->setVisible(false);
        // Runs the callback within this call. The dialog may be gone when it returns, so no member
        // may be used after it.
        onDialogClosedDone();
        break;
    default:
        // An unknown type plays the sound and stops the content's actions, but the close-done
        // callback is not called.
        break;
    }
}
