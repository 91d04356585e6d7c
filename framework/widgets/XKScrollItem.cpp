/*
 * Wraps content nodes as items with a width and height, either one at a time or as a batch of
 * sprites built from image files that share one position and scale.
 */
#include "framework/widgets/XKScrollItem.h"
#include "framework/core/XKLog.h"

#include "engine/base/CreateAutoreleased.h"

#include "framework/core/XKSprite.h"

#include "android/AndroidLog.h"

XKScrollItem* XKScrollItem::create(XKBase* content, float width, float height) {
    return eng::createAutoreleased<XKScrollItem>([](XKScrollItem*) { return true; }, content, width, height);
}

eng::RefVector<XKScrollItem> XKScrollItem::create(const std::vector<std::string>& files, float x, float y,
                                                  float scale) {
    eng::RefVector<XKScrollItem> items;
    for (size_t i = 0; i < files.size(); ++i) {
        XKSprite* sprite = XKSprite::create(files[i].c_str(), true);
        if (!sprite) {
            xkLog("XKScrollItem::create", files[i].c_str());
            continue;
        }
        // The tag is the index in files, not in the result: if the second of three images fails to
        // load, the two items hold sprites tagged 0 and 2.
        sprite->setTag(static_cast<int>(i));
        sprite->setPosition(x, y);
        sprite->setScale(scale);
        const eng::Size size = sprite->getContentScaleSize();
        items.pushBack(create(sprite, size.width, size.height));
    }
    return items;
}

XKScrollItem::~XKScrollItem() = default;

// Null when the item has no content.
eng::Node* XKScrollItem::getContentNode() const { return m_content ? m_content->nodeInstance() : nullptr; }
