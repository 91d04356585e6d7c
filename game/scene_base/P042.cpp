// P042: building the message popup, applying its type, showing it and its three buttons.
#include "game/scene_base/P042.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/core/Director.h"
#include "engine/text/Label.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSprite.h"
#include "framework/widgets/XKButton.h"
#include "game/scene_base/ZPModalDialogEx.h"
#include "game/shell/Common.h"
#include "game/shell/ShellLog.h"

#include <string>

P042* P042::create() {
    return eng::createAutoreleased<P042>([](P042* popup) { return popup->init(); });
}

P042::~P042() = default;

// Only a missing layout or a failed base init makes this fail; a missing button is logged and the
// remaining ones are still wired.
bool P042::init() {
    if (!XKLayer::init()) return false;
    // Without its layout the popup would be a modal screen with no button to leave it by.
    m_layout = XKLayerJson::create(kLayoutFile);
    if (!m_layout) {
        shellLog("P042::init", std::string("layout not readable: ") + kLayoutFile);
        return false;
    }
    m_layout->setIgnoreAnchorPointForPosition(false);
    m_layout->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    m_layout->setPosition(eng::Vec2(0, 0));

    // This is the starting type; the buttons are shown or hidden for it only in onEnter.
    setPopupType(kPopupTypeYesNo);

    // A tag of -1 means that the button keeps the tag it already has, as "yes" does here.
    const struct {
        const char* name;
        void (P042::*handler)(eng::Node*, XKTouchEvent*);
        int tag;
    } buttons[] = {{"no", &P042::onNoButtonClick, kNoTag},
                   {"yes", &P042::onYesButtonClick, -1},
                   {"ok", &P042::onOkButtonClick, kOkTag}};
    for (const auto& b : buttons) {
        XKSprite* sprite = m_layout->getSubSprite(b.name);
        if (!sprite) {
            shellLog("P042::init", std::string("no button \"") + b.name + "\" in " + kLayoutFile);
            continue;
        }
        // Copied out of the table because the click comes long after this local array is gone.
        const auto handler = b.handler;
        sprite->setOnClick([this, handler](eng::Node* node, XKTouchEvent* event) { (this->*handler)(node, event); });
        if (b.tag >= 0) sprite->setTag(b.tag);
        if (auto* button = dynamic_cast<XKButton*>(sprite)) button->setClickAniType(XKButton::kClickAniPress);
        sprite->noClickMoveEffect();
    }
    addChild(m_layout);

    // No size of its own, so its origin (the window's centre) is where the layout is centred.
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    setContentSize(eng::Size(0, 0));
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    setPosition(eng::Vec2(win.width / 2, win.height / 2));
    return true;
}

// Turns the popup type into button visibility each time the popup enters a running scene. A button
// the layout lacks is skipped.
void P042::onEnter() {
    XKLayer::onEnter();
    eng::Node* yes = m_layout->getSubNode("yes");
    eng::Node* no = m_layout->getSubNode("no");
    eng::Node* ok = m_layout->getSubNode("ok");
    auto setVisible = [](eng::Node* node, bool visible) {
        if (node) node->setVisible(visible);
    };
    switch (m_popupType) {
    case kPopupTypeYesNo:
        setVisible(yes, true);
        setVisible(no, true);
        setVisible(ok, false);
        break;
    case kPopupTypeOk:
        setVisible(yes, false);
        setVisible(no, false);
        setVisible(ok, true);
        break;
    default:
        break; // as the layout file has them
    }
}

void P042::onEnterTransitionDidFinish() { XKLayer::onEnterTransitionDidFinish(); }

// Needs the layout, so it can be called as soon as create has succeeded. Null text shows as an
// empty message.
void P042::setText(const char* text) {
    eng::Label* label = m_layout->getSubLabel("textImage");
    if (!label) {
        shellLog("P042::setText", std::string("no label \"textImage\" in ") + kLayoutFile);
        return;
    }
    label->setHorizontalAlignment(eng::TextHAlignment::CENTER);
    label->setMaxLineWidth(kMaxLineWidth);
    label->setString(text ? text : "");
}

bool P042::show(eng::Node* parent, int z) {
    if (!parent) {
        shellLog("P042::show", "no parent");
        return false;
    }
    // The search covers the parent's direct children, so popups on different parents do not block
    // each other. It returns false without a log entry.
    if (parent->getChildByTag(kDialogTag)) return false; // one message popup per parent
    if (m_dialog) {
        shellLog("P042::show", "the popup is shown already");
        return false;
    }
    m_dialog = ZPModalDialogEx::create(this, true);
    if (!m_dialog) return false;
    // The tag belongs on the dialog, not on the popup, because the dialog is the parent's child
    // that the check above looks for.
    m_dialog->setTag(kDialogTag);
    parent->addChild(m_dialog, z);
    Common::sound.play("Common:popup");
    m_dialog->show(3);
    return true;
}

// Yes and OK share the positive callback, so a caller sets the same one for either popup type.
void P042::onYesButtonClick(eng::Node* button, XKTouchEvent* event) { runAndClose(m_positiveCallback, button, event); }
void P042::onOkButtonClick(eng::Node* button, XKTouchEvent* event) { runAndClose(m_positiveCallback, button, event); }
void P042::onNoButtonClick(eng::Node* button, XKTouchEvent* event) { runAndClose(m_negativeCallback, button, event); }

// Runs the callback if there is one, then plays the close sound and closes the dialog, so the
// popup is still in place while the callback works. If the callback has already taken the popup
// out of its dialog, the parent no longer matches and the dialog pointer is compared but not used.
void P042::runAndClose(const TouchCallback& callback, eng::Node* button, XKTouchEvent* event) {
    // The callback may remove the popup from the scene; this reference keeps the object alive
    // until the method has finished with its members.
    eng::RefPtr<P042> keep(this);
    if (callback) {
        const TouchCallback run = callback; // the call-back may replace itself
        run(button, event);
    }
    Common::sound.play("Common:close");
    // The dialog is the popup's parent for as long as it exists.
    if (m_dialog && getParent() == m_dialog) m_dialog->close(-1);
}
