// ZPSnapshotLayer: layout of the framed picture and its buttons, the flash, showing and hiding.
#include "framework/services/ZPSnapshotLayer.h"
#include "framework/core/XKLog.h"

#include "framework/core/XKSprite.h"
#include "framework/services/XKUtils.h"
#include "framework/services/ZPToolbar.h"
#include "framework/widgets/XKButton.h"

#include "android/AndroidLog.h"
#include "engine/actions/Actions.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/core/Director.h"
#include "engine/render/Texture2D.h"

namespace {} // namespace

// Shows a captured picture in a stretched frame with a row of buttons. The snapShow overloads end
// in show, which sizes the frame first, then the picture, then the button row, because the later
// steps read the bounding boxes left by the earlier ones. show then turns the contents on at once,
// or lets playCameraEffect do it when its action sequence ends; both go through
// setControlVisibleEnabled. Button clicks arrive at onButtonClick and the back key at hide, and
// both report through m_clickCallback. init must have succeeded before show, since the layout uses
// m_backgroundSprite without a check.
ZPSnapshotLayer* ZPSnapshotLayer::create(const XKBase::TouchCallback& clickCallback) {
    return eng::createAutoreleased<ZPSnapshotLayer>([&](ZPSnapshotLayer* layer) { return layer->init(clickCallback); });
}

ZPSnapshotLayer::ZPSnapshotLayer() = default;

ZPSnapshotLayer::~ZPSnapshotLayer() {
    if (m_flashSprite) m_flashSprite->stopAllActions(); // its last step calls back into the layer
}

bool ZPSnapshotLayer::init(const XKBase::TouchCallback& clickCallback) {
    if (!XKLayer::init()) return false;
    m_flashSprite = nullptr;
    m_closeButton = nullptr;
    m_firstEnter = true;
    m_clickCallback = clickCallback;

    // While enabled the layer takes every touch on the screen.
    eng::Director* director = eng::Director::getInstance();
    const eng::Size win = director->getWinSize();
    setClickAble(true);
    noClickMoveEffect();
    setTouchSwallowsTouches(true);
    setCustomizeTouchRect(eng::Rect(0, 0, win.width, win.height), false);

    // Hiding the layer and disabling it are separate switches: show makes it visible,
    // setControlVisibleEnabled enables it.
    setVisible(false);
    setEnabled(false, true);

    m_backgroundSprite = XKSprite::create(kBackgroundFile);
    if (!m_backgroundSprite) {
        xkLog("ZPSnapshotLayer::init", "no frame image");
        return false;
    }
    addChild(m_backgroundSprite, 0);
    const eng::Size visible = director->getVisibleSize();
    const eng::Size bg = m_backgroundSprite->getContentSize();
    // The factor that stretches the frame image to the visible width, and below it the one for the
    // height: an image 480 wide on a visible width of 960 gives 2. An image without a size gives 1
    // instead of a division by zero.
    m_scaleToWidth = bg.width > 0 ? visible.width / bg.width : 1.0f;
    m_scaleToHeight = bg.height > 0 ? visible.height / bg.height : 1.0f;
    m_snapshotSprite = nullptr;

    // The back key acts as the close button: hide(true) passes that button to the click callback.
    // If this toolbar cannot be made, init still succeeds and the layer just has no back key.
    if (ZPToolbar* backKey = ZPToolbar::createBackKey([this] { hide(true); })) addChild(backKey);
    return true;
}

// Saves only once, because setControlVisibleEnabled(false) hides the buttons; saving again on a
// later enter could record that hiding as the state the game wanted.
void ZPSnapshotLayer::onEnter() {
    XKLayer::onEnter();
    if (!m_firstEnter) return;
    for (XKButton* button : m_buttons)
        button->saveCurrentVisible();
    m_firstEnter = false;
}

XKButton* ZPSnapshotLayer::addButton(const char* file, int tag, float scale, float x, float y, const char* suffix,
                                     const char* extra, int touchPriority) {
    XKButton* button = XKButton::create(file);
    if (!button) {
        xkLog("ZPSnapshotLayer::addButton", file ? file : "(null)");
        return nullptr;
    }
    button->setGlobalZOrder(getGlobalZOrder());
    button->setTag(tag);
    button->setScale(scale);
    button->setSelectedSpriteSuffix(suffix, extra, false);
    button->setTouchPriority(touchPriority);
    button->setTouchSwallowsTouches(true);
    button->setOnClick([this](eng::Node* node, XKTouchEvent* event) { onButtonClick(node, event); });
    // Stays disabled until setControlVisibleEnabled(true) runs at the end of a show.
    button->setEnabled(false, true);
    if (suffix && extra) button->setClickEffect(false);
    // The close button stays out of m_buttons, so the row layout skips it and it is shown without
    // regard to a saved visibility.
    if (tag == kTagCloseButton)
        m_closeButton = button;
    else
        m_buttons.push_back(button);
    if (x != 0 || y != 0) button->setPosition(x, y);
    addChild(button, 2);
    return button;
}

// ---- showing ----------------------------------------------------------------------------------------

void ZPSnapshotLayer::snapShow(eng::Node* node, const eng::Rect& rect, bool animated, bool frameSize) {
    show(XKUtils::captureScreen(node, rect, frameSize), animated);
}

void ZPSnapshotLayer::snapShow(eng::Node* node, bool animated, bool frameSize) {
    snapShow(node, eng::Rect(), animated, frameSize);
}

void ZPSnapshotLayer::snapShow(const char* file, bool animated) {
    // A null name is passed on as an empty one. If no texture comes back, show logs it and changes
    // nothing.
    show(XKUtils::captureScreenFromFile(file ? file : ""), animated);
}

// Portrait frames fit the visible width, landscape ones its height; the picture sits in the frame's
// window and the buttons in the band below it. A frame larger than the visible area scales the layer.
void ZPSnapshotLayer::show(eng::Texture2D* texture, bool animated) {
    // Checked before anything is touched, so a bad texture leaves the previous picture in place.
    // It also protects the divisions by the texture's width and height below.
    if (!texture || texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0) {
        xkLog("ZPSnapshotLayer::show", "no picture");
        return;
    }
    eng::Director* director = eng::Director::getInstance();
    const eng::Size win = director->getWinSize();
    const eng::Size visible = director->getVisibleSize();
    const bool portrait = win.width < win.height;
    const float tw = float(texture->getPixelsWide());
    const float th = float(texture->getPixelsHigh());
    const eng::Size bgSize = m_backgroundSprite->getContentSize();
    const float bw = bgSize.width > 0 ? bgSize.width : 1.0f;
    const float bh = bgSize.height > 0 ? bgSize.height : 1.0f;

    // The picture sprite
    if (m_snapshotSprite) removeChild(m_snapshotSprite, true);
    // The old sprite has just been removed from the layer, so the field must be overwritten at
    // once. If creation fails it becomes null, which setControlVisibleEnabled allows for, rather
    // than pointing at a removed child.
    m_snapshotSprite = XKSprite::createWithTexture(texture);
    if (!m_snapshotSprite) {
        xkLog("ZPSnapshotLayer::show", "no picture sprite");
        return;
    }
    addChild(m_snapshotSprite, 1);

    // The frame
    float bgScaleX, bgScaleY;
    if (portrait) {
        bgScaleX = m_scaleToWidth;
        // The height the picture would have at the frame's full width, less 15, turned into a
        // scale. With a frame image of 320 x 400, a width scale of 2 and a 640 x 960 picture: (320
        // * 2 * 960 / 640 - 15) / 400 = 2.3625, a frame 945 high.
        bgScaleY = (bw * m_scaleToWidth * th / tw - 15) / bh;
    } else {
        // The same idea turned round: the width the picture would have at the frame's full height,
        // less 20, divided by the image width.
        bgScaleX = (bh * m_scaleToHeight * tw / th - 20) / bw;
        bgScaleY = m_scaleToHeight;
    }
    m_backgroundSprite->setScaleX(bgScaleX);
    m_backgroundSprite->setScaleY(bgScaleY);
    m_backgroundSprite->setPosition(win.width / 2, win.height / 2);
    // Read only after scale and position are set, since the close button, the picture and the row
    // are all placed from this box.
    const eng::Rect frame = m_backgroundSprite->getBoundingBox();

    // The close button
    if (m_closeButton) {
        if (portrait) {
            m_closeButton->setAnchorPoint(eng::Vec2(1, 1));
            m_closeButton->setPosition(frame.getMaxX() - 5, frame.getMaxY());
        } else {
            m_closeButton->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
            // The offsets are multiplied by the frame's scales, so the button stays on the same
            // spot of the frame image however it is stretched.
            m_closeButton->setPosition(frame.getMaxX() - 66 * bgScaleX, frame.getMaxY() - 42 * bgScaleY);
        }
    }

    // The picture, hung from its top centre
    const float s = portrait ? visible.width / tw * 0.8f : visible.height / th * 0.775f;
    m_snapshotSprite->setScale(s);
    m_snapshotSprite->setAnchorPoint(eng::Vec2(0.5f, 1));
    eng::Rect pic = m_snapshotSprite->getBoundingBox();
    // Portrait leaves the same space above the picture as at its sides: a frame 640 wide at scale
    // 2 and a picture 512 wide give (640 - 32 - 512) / 2 = 48. Landscape puts 0.4 of the spare
    // height above and 0.6 below, leaving more room for the buttons: 640 - 496 = 144 splits into
    // 57.6 and 86.4.
    const float picY = portrait ? frame.getMaxY() - ((frame.size.width - 16 * bgScaleX) - pic.size.width) * 0.5f
                                : frame.getMaxY() - (frame.size.height - pic.size.height) * 0.4f;
    m_snapshotSprite->setPosition(win.width / 2, picY);
    // Read again because the box above was taken before the picture was moved; the row needs its
    // final edges.
    pic = m_snapshotSprite->getBoundingBox();

    // The button row
    const float rowY = pic.getMinY() - (pic.getMinY() - (frame.getMinY() + 34 * bgScaleY)) * 0.5f;
    if (m_buttons.size() == 1) {
        XKButton* button = m_buttons.front();
        button->setPosition(pic.getMaxX() - button->getContentScaleSize().width * 0.5f - 20, rowY);
    } else if (m_buttons.size() > 1) {
        float widths = 0;
        for (XKButton* button : m_buttons)
            widths += button->getContentScaleSize().width;
        // Equal gaps between the buttons and at both ends, hence one more gap than buttons. A
        // picture 500 wide with three buttons of 100 gives (500 - 300) / 4 = 50, and centres at
        // 100, 250 and 400 from the starting edge.
        const float gap = (pic.size.width - widths) / float(m_buttons.size() + 1);
        float left = frame.getMinX() + (frame.size.width - pic.size.width) * 0.5f;
        for (XKButton* button : m_buttons) {
            const float w = button->getContentScaleSize().width;
            left += gap + w * 0.5f;
            button->setPosition(left, rowY);
            left += w * 0.5f;
        }
    }

    // Fit the whole layer
    if (visible.width < frame.size.width)
        setScale(visible.width / frame.size.width);
    else if (visible.height < frame.size.height)
        setScale(visible.height / frame.size.height);

    // 9.
    setVisible(true);
    if (animated)
        playCameraEffect();
    else
        setControlVisibleEnabled(true);
}

// The flash sprite is made on first use and kept for later shows. The contents are off while it
// plays and come back through onCameraEffectEnded.
void ZPSnapshotLayer::playCameraEffect() {
    if (!m_flashSprite) {
        m_flashSprite = XKSprite::create(kFlashFile);
        if (!m_flashSprite) {
            xkLog("ZPSnapshotLayer::playCameraEffect", "no flash image");
            // Without the flash no action would ever turn the contents on, so it is done here.
            setControlVisibleEnabled(true);
            return;
        }
        m_flashSprite->setScale(1000);
        addChild(m_flashSprite, kFlashZOrder);
    }
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    // show may have scaled the layer, so the window's centre has to be converted into the layer's
    // own coordinates.
    m_flashSprite->setPosition(convertToNodeSpace(eng::Vec2(win.width / 2, win.height / 2)));
    setControlVisibleEnabled(false);
    // The last step of a sequence still running from an earlier show would turn the contents on in
    // the middle of this flash.
    m_flashSprite->stopAllActions();
    // The previous run ended hidden and fully faded, so both are reset before the sprite is used
    // again.
    m_flashSprite->setVisible(true);
    m_flashSprite->setOpacity(255);
    // The contents appear 0.25 + 0.3 = 0.55 s after the start: the fade, then a pause with the
    // flash already hidden.
    m_flashSprite->runAction(eng::Sequence::create(eng::FadeOut::create(0.25f), eng::Hide::create(),
                                                   eng::Delay::create(0.3f),
                                                   eng::CallFunction::create([this] { onCameraEffectEnded(); })));
}

void ZPSnapshotLayer::setControlVisibleEnabled(bool on) {
    setEnabled(on, true);
    if (m_closeButton) {
        m_closeButton->setEnabled(on);
        m_closeButton->setVisible(on);
    }
    for (XKButton* button : m_buttons) {
        button->setEnabled(on);
        // Turning on restores the saved visibility, so a button the game has hidden stays hidden;
        // turning off hides it without changing the saved value.
        button->setVisible(on ? button->getSavedVisible() : false);
    }
    m_backgroundSprite->setVisible(on);
    if (m_snapshotSprite) m_snapshotSprite->setVisible(on);
}

// ---- hiding and clicks ------------------------------------------------------------------------------

void ZPSnapshotLayer::hide(bool notify) {
    eng::RefPtr<ZPSnapshotLayer> keep(this); // the callback may remove the layer
    setVisible(false);
    setControlVisibleEnabled(false);
    if (notify && m_closeButton && m_clickCallback) {
        // The call goes through a copy, so the running function stays alive if it replaces
        // m_clickCallback through setOnButtonClick.
        const XKBase::TouchCallback callback = m_clickCallback;
        callback(m_closeButton, nullptr);
    }
}

void ZPSnapshotLayer::onButtonClick(eng::Node* node, XKTouchEvent* event) {
    eng::RefPtr<ZPSnapshotLayer> keep(this);
    // Hides without notifying, because the call below already reports this click; hide(true) would
    // report it twice. The layer is therefore already hidden when the callback runs.
    if (node && node->getTag() == kTagCloseButton) hide(false);
    if (m_clickCallback) {
        const XKBase::TouchCallback callback = m_clickCallback;
        callback(node, event);
    }
}
