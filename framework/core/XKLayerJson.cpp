/*
 * Loads layout documents and keeps the registry that finds a layout's nodes by key.
 * initFromParsedFile reads and parses a file, hands the root to initFromJson and frees the
 * document. The registry is two parallel vectors, m_keys and m_nodes, which have to change
 * together. It is separate from the scene tree: adding or setting an entry touches the registry
 * alone, while removing or replacing one also changes the tree.
 */
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKLog.h"

#include "framework/core/XKLayerJsonPreloadScan.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSkeletonDataCache.h"
#include "framework/core/XKSprite.h"
#include "framework/core/XKSpriteImageView.h"
#include "framework/widgets/XKButton.h"
#include "framework/widgets/XKScrollLayer.h"

#include "android/AndroidLog.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/text/Label.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "skeleton/Json.h"

// ---- reading ------------------------------------------------------------------------------------

std::string XKLayerJson::readJsonFileData(const std::string& file) {
    return XKLayerJsonPreloadScan::readJsonFileData(file);
}

// Missing, empty and malformed files all end in null, with a log line that names the file. The
// Json nodes belong to the returned document and die with it.
std::unique_ptr<skel::JsonDocument> XKLayerJson::readJsonFromFile(const std::string& file) {
    std::string data = readJsonFileData(file);
    if (data.empty()) {
        xkLog("readJsonFromFile", ("no such file or empty: " + file).c_str());
        return nullptr;
    }
    std::string error;
    std::unique_ptr<skel::JsonDocument> doc = skel::JsonDocument::parse(std::move(data), &error);
    if (!doc) xkLog("readJsonFromFile", (file + ": " + error).c_str());
    return doc;
}

void XKLayerJson::disposeJson(std::unique_ptr<skel::JsonDocument>& document) { document.reset(); }

bool XKLayerJson::isJson1x(const skel::Json* document) { return XKLayerJsonPreloadScan::isJson1x(document); }

const skel::Json* XKLayerJson::Json_getItemAt(const skel::Json* node, int index) {
    return node ? node->at(index) : nullptr;
}

bool XKLayerJson::Json_getBool(const skel::Json* node, const char* key, bool def) {
    return node ? node->getBool(key, def) : def;
}

// ---- life cycle ---------------------------------------------------------------------------------

XKLayerJson::~XKLayerJson() = default;

// Resets the layer: it stores the file name, empties the tree and the registry, and reads nothing
// from the document. Running it again on a filled layout drops the earlier nodes, so raw pointers
// to them may be dead afterwards.
bool XKLayerJson::initFromJson(const skel::Json*, const std::string& file) {
    m_jsonFileName = file;
    removeAllChildrenWithCleanup(true);
    m_keys.clear();
    m_nodes.clear();
    m_tooDeep = false;
    return true;
}

bool XKLayerJson::initFromParsedFile(const std::string& file) {
    std::unique_ptr<skel::JsonDocument> doc = readJsonFromFile(file);
    if (!doc) return false;
    // The document is freed right after this call, so nothing reached from initFromJson may keep a
    // pointer into it.
    const bool ok = initFromJson(doc->root(), file);
    disposeJson(doc);
    return ok;
}

// ---- registry -----------------------------------------------------------------------------------

int XKLayerJson::getSubNodeIndexByKey(const std::string& key) const {
    // First match wins: with the keys a, b, a, asking for a gives 0, and the third entry stays
    // reachable by index or by node.
    for (size_t i = 0; i < m_keys.size(); ++i)
        if (m_keys[i] == key) return static_cast<int>(i);
    return -1;
}

const char* XKLayerJson::getSubKeyByNode(const eng::Node* node) const {
    // The result points into m_keys, so it can be relied on only until the registry next changes.
    // For a node registered twice the earlier key is returned.
    for (size_t i = 0; i < m_nodes.size(); ++i)
        if (m_nodes[i].get() == node) return m_keys[i].c_str();
    return nullptr;
}

const char* XKLayerJson::getSubKeyByIndex(int index) const {
    if (index < 0 || index >= getSubNodeCount()) return nullptr;
    return m_keys[static_cast<size_t>(index)].c_str();
}

eng::Node* XKLayerJson::getSubNodeByIndex(int index) const {
    if (index < 0 || index >= getSubNodeCount()) return nullptr;
    return m_nodes[static_cast<size_t>(index)].get();
}

XKBase* XKLayerJson::getSubBase(const std::string& key) const { return XKBase::convertToXKBase(getSubNode(key)); }

void XKLayerJson::addSubNode(const std::string& key, eng::Node* node) {
    m_keys.push_back(key);
    m_nodes.emplace_back(node);
}

void XKLayerJson::setSubNode(const std::string& key, eng::Node* node) {
    const int index = getSubNodeIndexByKey(key);
    if (index < 0) {
        addSubNode(key, node);
        return;
    }
    // Swaps the registered node alone: the former one keeps its place in the tree. replaceSubNode
    // is the call that changes both.
    m_nodes[static_cast<size_t>(index)] = node;
}

void XKLayerJson::removeSubNode(const std::string& key, bool cleanup) {
    const int index = getSubNodeIndexByKey(key);
    if (index < 0) return;
    eng::RefPtr<eng::Node> node = m_nodes[static_cast<size_t>(index)]; // keeps it alive to the end
    if (!node) return;
    node->removeFromParentAndCleanup(cleanup);
    // Both vectors lose the same position to stay parallel, and later entries move down: after
    // removing index 1, the former index 2 is 1.
    m_keys.erase(m_keys.begin() + index);
    m_nodes.erase(m_nodes.begin() + index);
}

void XKLayerJson::replaceSubNode(const std::string& key, eng::Node* newNode, bool copyProperties) {
    const int index = getSubNodeIndexByKey(key);
    if (index < 0 || !newNode) return;
    eng::RefPtr<eng::Node> old = m_nodes[static_cast<size_t>(index)];
    // Going on with the same node would end by removing it from its own parent.
    if (old.get() == newNode) return;
    eng::RefPtr<eng::Node> keep(newNode);
    if (old) {
        newNode->setName(old->getName());
        if (copyProperties) {
            newNode->setPosition(old->getPosition());
            newNode->setScale(old->getScaleX(), old->getScaleY());
            newNode->setRotationSkewX(old->getRotationSkewX());
            newNode->setRotationSkewY(old->getRotationSkewY());
            newNode->setOpacity(old->getOpacity());
            newNode->setColor(old->getColor());
        }
        // The new node takes the old one's draw order and tag as well, then the old one leaves
        // with its children, which are not moved over. If the old node has no parent, the tree is
        // left alone and the new node is just registered.
        if (eng::Node* parent = old->getParent()) {
            parent->addChild(newNode, old->getLocalZOrder(), old->getTag());
            old->removeFromParentAndCleanup(true);
        }
    }
    m_nodes[static_cast<size_t>(index)] = newNode;
}

// For this and the typed getters below, null can mean an unknown key or a node of another type; a
// subclass of the asked type passes.
XKSprite* XKLayerJson::getSubSprite(const std::string& key) const { return dynamic_cast<XKSprite*>(getSubNode(key)); }
XKSpriteImageView* XKLayerJson::getSubImageView(const std::string& key) const {
    return dynamic_cast<XKSpriteImageView*>(getSubNode(key));
}
XKLayer* XKLayerJson::getSubLayer(const std::string& key) const { return dynamic_cast<XKLayer*>(getSubNode(key)); }
XKButton* XKLayerJson::getSubButton(const std::string& key) const { return dynamic_cast<XKButton*>(getSubNode(key)); }
eng::Label* XKLayerJson::getSubLabel(const std::string& key) const {
    return dynamic_cast<eng::Label*>(getSubNode(key));
}
XKSkeletonAnimation* XKLayerJson::getSubSkeleton(const std::string& key) const {
    return dynamic_cast<XKSkeletonAnimation*>(getSubNode(key));
}
XKScrollLayer* XKLayerJson::getSubScrollLayer(const std::string& key) const {
    return dynamic_cast<XKScrollLayer*>(getSubNode(key));
}
eng::ParticleSystemQuad* XKLayerJson::getSubParticle(const std::string& key) const {
    return dynamic_cast<eng::ParticleSystemQuad*>(getSubNode(key));
}
XKLayerJson* XKLayerJson::getSubLayerJson(const std::string& key) const {
    return dynamic_cast<XKLayerJson*>(getSubNode(key));
}
eng::TMXTiledMap* XKLayerJson::getSubTMXTiledMap(const std::string& key) const {
    return dynamic_cast<eng::TMXTiledMap*>(getSubNode(key));
}

XKBase* XKLayerJson::setSubNodeOnClick(const std::string& key, const TouchCallback& onClick, int effect, int priority,
                                       bool swallow) {
    XKBase* base = getSubBase(key);
    if (!base) return nullptr;
    base->setOnClick(onClick);
    // Effects other than 0 and 1 leave the node's current click effect as it is.
    if (effect == 0)
        base->noClickMoveEffect();
    else if (effect == 1)
        base->defaultClickMoveEffect();
    base->setTouchSwallowsTouches(swallow);
    base->setTouchPriority(priority);
    return base;
}

// ---- nodes by kind ------------------------------------------------------------------------------

eng::Node* XKLayerJson::createJsonNodeByType(const std::string& name, int kind, const char* file,
                                             const char* secondFile, bool horizontal) {
    // The node is returned without being registered or given a parent; both are left to the
    // caller. A null result can mean an unknown kind, a skeleton without a file, or a failed
    // creation.
    switch (kind) {
    case JsonNodeLayer:
        return XKLayer::create();
    case JsonNodeSprite:
        if (!file) return XKSprite::create();
        // A missing image leaves the sprite empty, still named after the file.
        return eng::createAutoreleased<XKSprite>(
            [file](XKSprite* s) { return s->initWithFile(file, true) || s->init(); });
    case JsonNodeButton:
        return XKButton::create();
    case JsonNodeText:
    case JsonNodeBitmapText:
        return eng::Label::create();
    case JsonNodeSkeleton: {
        const std::string json = file ? file : "";
        const std::string atlas = secondFile ? secondFile : "";
        if (json.empty()) return nullptr;
        // The cache is asked by skeleton path alone. On a hit the node is built from that shared
        // data and the atlas path is merely recorded; on a miss the node is created from both
        // paths at scale 1.
        if (XKSkeletonData* data = XKSkeletonDataCache::getInstance()->getSkeletonData(json)) {
            XKSkeletonAnimation* node = XKSkeletonAnimation::createWithData(data);
            if (node) {
                node->setSkeletonDataFile(json);
                node->setAtlasFile(atlas);
            }
            return node;
        }
        return XKSkeletonAnimation::createWithFile(json, atlas, 1.0f);
    }
    case JsonNodeScroll:
    case JsonNodeList:
    case JsonNodePage:
        if (horizontal) return XKHScrollLayer::create();
        return XKVScrollLayer::create();
    default:
        return nullptr;
    }
}
