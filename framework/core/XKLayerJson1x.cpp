// Contents: 1. creation and kinds  2. reading the tree  3. options  4. animations  5. plays
//           6. resource scans
#include "framework/core/XKLayerJson1x.h"

#include "framework/core/XKLayerJsonFields.h"
#include "framework/core/XKLayerJsonPreloadScan.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/services/XKUtils.h"
#include "framework/widgets/XKButton.h"
#include "framework/widgets/XKScrollLayer.h"

#include "android/AndroidLog.h"
#include "engine/actions/Actions.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/SaturatedCast.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/text/Label.h"
#include "skeleton/Json.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using namespace layout_fields;

// The "path" of a file reference object, or null when there is none.
const char* pathOf(const skel::Json* options, const char* key) {
    // An empty path counts as no reference, so callers need only one pointer test and an image
    // slot left blank in the editor causes no load attempt.
    const skel::Json* ref = member(options, key);
    const char* path = ref ? ref->getString("path", nullptr) : nullptr;
    return path && *path ? path : nullptr;
}

// A missing channel reads as 255, so options without any colour members give white, which leaves a
// sprite's image untinted.
eng::Rgb8 colourOf(const skel::Json* o, const char* r, const char* g, const char* b) {
    return eng::Rgb8(byte(num(o, r, 255)), byte(num(o, g, 255)), byte(num(o, b, 255)));
}

// The kinds whose class depends on the scroll direction. createAndReadJsonNode therefore leaves
// them unbuilt until readJsonNodeOptions has read "direction".
bool isScrollKind(int kind) { return kind == JsonNodeScroll || kind == JsonNodeList || kind == JsonNodePage; }

// "tweenType" 1..27 of the step's ease; anything else is a plain step.
bool easeOfTweenType(int tweenType, eng::ease::Type* type) {
    using T = eng::ease::Type;
    // The order is the file format: entry n - 1 belongs to tweenType n, so 1 gives SineIn and 4
    // gives QuadraticIn. Inserting or moving an entry changes the easing of existing layouts.
    static const T table[] = {
        T::SineIn,     T::SineOut,     T::SineInOut,     T::QuadraticIn,   T::QuadraticOut,   T::QuadraticInOut,
        T::CubicIn,    T::CubicOut,    T::CubicInOut,    T::QuarticIn,     T::QuarticOut,     T::QuarticInOut,
        T::QuinticIn,  T::QuinticOut,  T::QuinticInOut,  T::ExponentialIn, T::ExponentialOut, T::ExponentialInOut,
        T::CircularIn, T::CircularOut, T::CircularInOut, T::ElasticIn,     T::BackOut,        T::BackInOut,
        T::BounceIn,   T::BounceOut,   T::BounceInOut};
    // On false *type stays unwritten, so a caller must not read it then. The check also keeps
    // tweenType - 1 inside the table.
    if (tweenType < 1 || tweenType > 27) return false;
    *type = table[tweenType - 1];
    return true;
}

// Where a child at (x, y) of its options stands: options positions count from the parent's anchor.
eng::Vec2 parentAnchorOffset(const eng::Node* parent) {
    // For a parent of 200 x 100 with anchor (0.5, 0.5) the result is (100, 50), so a child whose
    // options say (10, -5) ends up at (110, 45). Without a parent nothing is added.
    if (!parent) return eng::Vec2();
    const eng::Size& size = parent->getContentSize();
    const eng::Vec2& anchor = parent->getAnchorPoint();
    return eng::Vec2(size.width * anchor.x, size.height * anchor.y);
}

} // namespace

// ---- 1. creation and kinds ----------------------------------------------------------------------

XKLayerJson1x* XKLayerJson1x::create(const std::string& file) {
    return eng::createAutoreleased<XKLayerJson1x>(
        [&](XKLayerJson1x* layout) { return layout->initFromJsonFile(file); });
}

XKLayerJson1x::~XKLayerJson1x() = default;

// Class names are compared exactly, letter case included, unlike the member names around them. The
// function serves both the node's own "classname" and the one inside its options, and these two
// may differ.
int XKLayerJson1x::getJsonNodeType(const char* className) {
    static const struct {
        const char* name;
        int kind;
    } table[] = {{"Panel", JsonNodeLayer},       {"ImageView", JsonNodeSprite},     {"Button", JsonNodeButton},
                 {"Label", JsonNodeText},        {"ZPSpineView", JsonNodeSkeleton}, {"LabelBMFont", JsonNodeBitmapText},
                 {"ScrollView", JsonNodeScroll}, {"ListView", JsonNodeList},        {"PageView", JsonNodePage}};
    // A node without "classname" arrives here as null, which strcmp must not be given.
    if (!className) return JsonNodeNone;
    for (const auto& row : table)
        if (std::strcmp(row.name, className) == 0) return row.kind;
    return JsonNodeNone;
}

eng::Node* XKLayerJson1x::createJsonNodeByType(const std::string& name, int kind, const char* file,
                                               const char* secondFile, bool horizontal) {
    // Cascading is switched on for whatever the base builds, so a tint or fade on a node, such as
    // the FadeTo of an animation step, also reaches its children.
    eng::Node* node = XKLayerJson::createJsonNodeByType(name, kind, file, secondFile, horizontal);
    if (node) {
        node->setCascadeColorEnabled(true);
        node->setCascadeOpacityEnabled(true);
    }
    return node;
}

bool XKLayerJson1x::initFromJsonFile(const std::string& file) { return initFromParsedFile(file); }

// ---- 2. reading the tree ------------------------------------------------------------------------

bool XKLayerJson1x::initFromJson(const skel::Json* document, const std::string& file) {
    // The steps below depend on their order: the base empties the old tree and registry, sprite
    // sheets are loaded before sprites ask for frames by name, and animations come last because
    // they look up finished nodes in the registry.
    if (!XKLayer::init()) return false;
    XKLayerJson::initFromJson(document, file);
    // The stored animations hold actions made for the nodes of the previous read, so they go
    // together with those nodes.
    m_animations.clear();
    m_spriteSheetMode = false;

    const skel::Json* textures = member(document, "textures");
    const skel::Json* pngs = member(document, "texturesPng");
    // Sheet mode needs both lists, non-empty and equally long, because sheets and images are
    // paired by position. With two sheets and one image the mode stays off and sprites load their
    // paths as single files.
    if (textures && pngs && textures->size >= 1 && textures->size == pngs->size) {
        m_spriteSheetMode = true;
        const std::string folder = XKUtils::getFilePath(file);
        const skel::Json* png = pngs->child;
        for (const skel::Json* sheet = textures->child; sheet && png; sheet = sheet->next, png = png->next) {
            // A bad entry drops only its own pair. Both lists still advance together, so the later
            // pairs keep matching.
            if (!sheet->isString() || !png->isString()) continue;
            eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(folder + sheet->valueString,
                                                                          folder + png->valueString);
        }
    }

    // The root widget creates no node of its own: its options and children are applied to this
    // layout itself.
    if (const skel::Json* root = member(document, "widgetTree")) readJsonNode(root, this);
    // The depth limit is checked once after the whole read, since readJsonNode only answers null
    // and unwinds. Failing here keeps a partly read tree from passing as a ready layout.
    if (isTooDeep()) {
        xkLog("initFromJson", "nodes nested deeper than " + std::to_string(kMaxNodeDepth) + " levels: " + file);
        return false;
    }

    if (const skel::Json* list = member(member(document, "animation"), "actionlist"))
        for (const skel::Json* a = list->child; a; a = a->next)
            readJsonAnimation(a);
    return true;
}

// Builds one node below the root in three steps: create it, apply its options, then read its
// children. Options must precede children, because a child's position is shifted by its parent's
// size and anchor.
eng::Node* XKLayerJson1x::createAndReadJsonNode(const skel::Json* o) {
    const int kind = getJsonNodeType(str(o, "classname", nullptr));
    const skel::Json* options = member(o, "options");
    const std::string name = str(options, "name", "");
    if (kind == JsonNodeNone) {
        xkLog("createAndReadJsonNode", std::string("unknown kind, node skipped: ") + str(o, "classname", "(none)") +
                                           " \"" + name + "\" in " + getJsonFileName());
        // Null makes the caller pass over this node along with its children; the siblings after it
        // are still read.
        return nullptr;
    }
    eng::Node* node = nullptr;
    // Skeletons and the scrolling kinds stay null here, as their files or direction are in the
    // options; readJsonNodeOptions builds them.
    if (kind != JsonNodeSkeleton && !isScrollKind(kind)) {
        node = createJsonNodeByType(name, kind, nullptr, nullptr, false);
        if (!node) return nullptr;
    }
    // Holds a reference while the node is not yet in the tree. For kinds built later this is null,
    // and the registry entry made in readJsonNodeOptions holds them instead.
    eng::RefPtr<eng::Node> keep(node);
    node = readJsonNodeOptions(options, node, kind, name);
    if (!node) return nullptr;
    return readJsonNode(o, node);
}

eng::Node* XKLayerJson1x::readJsonNode(const skel::Json* o, eng::Node* node) {
    // The counter drops again on every return path, so it measures nesting and not the number of
    // nodes. The root is level 1, and a node on level 101 is refused.
    NodeDepth depth(*this);
    if (depth.tooDeep()) return nullptr;
    const bool isRoot = node == this;
    const skel::Json* options = member(o, "options");
    const std::string name = str(options, "name", "");
    // Other nodes have had their options applied in createAndReadJsonNode. The root does not pass
    // through there, so it gets them here, before its children need its size and anchor.
    if (isRoot) readJsonNodeOptions(options, node, getJsonNodeType(str(o, "classname", nullptr)), name);

    if (const skel::Json* children = member(o, "children"))
        for (const skel::Json* c = children->child; c; c = c->next) {
            eng::Node* child = createAndReadJsonNode(c);
            if (!child) continue;
            node->addChild(child);
            // Options positions count from the parent's anchor, so the offset is added once the
            // parent is known. The position is then saved again, because the save in
            // readJsonNodeOptions took the unshifted one.
            child->setPosition(child->getPosition() + parentAnchorOffset(node));
            if (XKBase* base = XKBase::convertToXKBase(child)) base->saveCurrentPosition();
            if (auto* scroll = dynamic_cast<XKScrollLayer*>(child))
                scroll->initWithSubNodes(scroll->isClipAreaEnabled());
        }

    // A vertical list whose first item sticks out above the list: every item moves down by that much.
    auto* list = dynamic_cast<XKScrollLayer*>(node);
    // This applies to vertical ListView nodes only; ScrollView and PageView items stay where the
    // file puts them. It runs before the list's own initWithSubNodes, which the parent's loop
    // calls after this function returns.
    if (list && !list->isHScrollbox() && getJsonNodeType(str(o, "classname", nullptr)) == JsonNodeList &&
        node->getChildrenCount() > 0) {
        eng::Node* first = node->getChildren().at(0);
        // The distance from the list's top edge up to the first item's top edge. An item at y 380,
        // 80 high with anchor 0.5, reaches 420; in a list 400 high d is 20 and each item moves
        // down by 20. The item's scale is not counted.
        const float d = first->getPositionY() + first->getContentSize().height * (1 - first->getAnchorPoint().y) -
                        node->getContentSize().height;
        if (d > 0)
            for (eng::Node* child : node->getChildren()) {
                child->setPositionY(child->getPositionY() - d);
                // The saved position has to follow the move, or a later restore would bring back
                // the old place.
                if (XKBase* base = XKBase::convertToXKBase(child)) base->saveCurrentPosition();
            }
    }
    if (!isRoot) readJsonNodeCompleted(name, node);
    return node;
}

// ---- 3. options ---------------------------------------------------------------------------------

namespace {

// The size the options give a node, and whether the node keeps its own.
struct OptionSize {
    float width, height;
    bool ignore;
};

void applySpriteOptions(XKSprite* sprite, const skel::Json* options, int applyKind, const OptionSize& size,
                        bool spriteSheetMode) {
    // In sheet mode the path is a frame name in the sheets loaded by initFromJson, otherwise an
    // image file. A failed load is only logged: the node stays and still takes its remaining
    // options.
    auto loadImage = [sprite, spriteSheetMode](const char* path) {
        const bool ok = spriteSheetMode ? sprite->initWithSpriteFrameName(path) : sprite->initWithFile(path, true);
        if (!ok) xkLog("readJsonNodeOptions", std::string("image not loaded: ") + path);
    };
    if (applyKind == JsonNodeSprite) {
        if (const char* path = pathOf(options, "fileNameData")) loadImage(path);
    } else {
        // Only sprite and button options reach this function, so this branch is the button's.
        if (const char* path = pathOf(options, "normalData")) {
            sprite->setNormalFileName(path);
            loadImage(path);
        }
        if (const char* path = pathOf(options, "pressedData")) {
            sprite->setSelectedFileName(path);
            // Called only when the layout brings its own pressed image; a button without one keeps
            // its default press feedback.
            sprite->noClickMoveEffect();
        }
        if (const char* path = pathOf(options, "disabledData")) sprite->setDisabledFileName(path);
        // The options may name a button while the node was built as a plain sprite. Such a node
        // takes the button's images but no title, hence the cast. A title also needs both text and
        // font name.
        auto* button = dynamic_cast<XKButton*>(sprite);
        const char* text = str(options, "text", nullptr);
        const char* font = str(options, "fontName", nullptr);
        if (button && text && font)
            button->setTitle(text, font, numf(options, "fontSize", 20),
                             colourOf(options, "textColorR", "textColorG", "textColorB"));
    }
    sprite->setColor(colourOf(options, "colorR", "colorG", "colorB"));
    sprite->setOpacity(byte(num(options, "opacity", 255)));
    sprite->setFlippedX(flag(options, "flipX", false));
    sprite->setFlippedY(flag(options, "flipY", false));
    // Comes after the image load, so that a size given in the file has the last word over the
    // image's own. "ignoreSize" defaults to true, so the file must switch it off for this to
    // happen.
    if (!size.ignore) sprite->setContentSize(eng::Size(size.width, size.height));
}

void applyTextOptions(eng::Label* label, const skel::Json* options) {
    // Starts from the label's current configuration, changes size and font, and hands it back in
    // one step at the end.
    eng::TTFConfig config = label->getTTFConfig();
    const float areaWidth = numf(options, "areaWidth", 0);
    const float areaHeight = numf(options, "areaHeight", 0);
    // Both measures must be non-zero: an area of 300 x 0 leaves the label's dimensions untouched.
    // Fractions are cut to whole numbers.
    if (areaWidth != 0 && areaHeight != 0)
        label->setDimensions(static_cast<float>(eng::saturatedInt(areaWidth)),
                             static_cast<float>(eng::saturatedInt(areaHeight)));
    label->setTextColor(eng::Rgba8(colourOf(options, "colorR", "colorG", "colorB"), 255));
    label->setOpacity(byte(num(options, "opacity", 255)));
    config.fontSize = static_cast<float>(eng::saturatedInt(numf(options, "fontSize", 20)));
    if (const char* font = str(options, "fontName", nullptr)) config.fontFilePath = font;
    // Clamped before the cast so that a bad value still names a valid alignment: 7 becomes 2 and
    // -3 becomes 0. The vertical alignment below follows the same rule.
    label->setHorizontalAlignment(
        static_cast<eng::TextHAlignment>(std::min(2, std::max(0, num(options, "hAlignment", 1)))));
    label->setVerticalAlignment(
        static_cast<eng::TextVAlignment>(std::min(2, std::max(0, num(options, "vAlignment", 1)))));
    if (const char* text = str(options, "text", nullptr)) label->setString(text);
    // Without a font file the label stays in the system font, at the size asked for.
    if (config.fontFilePath.empty())
        label->setSystemFontSize(config.fontSize);
    else if (!label->setTTFConfig(config))
        xkLog("readJsonNodeOptions", "font not loaded: " + config.fontFilePath);
}

void applyBitmapTextOptions(eng::Label* label, const skel::Json* options, const OptionSize& size) {
    // Bitmap glyphs are tinted through the node colour, whereas applyTextOptions sets the text
    // colour.
    label->setColor(colourOf(options, "colorR", "colorG", "colorB"));
    label->setOpacity(byte(num(options, "opacity", 255)));
    if (const char* font = pathOf(options, "fileNameData"))
        if (!label->setBMFontFilePath(font, eng::Vec2::ZERO))
            xkLog("readJsonNodeOptions", std::string("bitmap font not loaded: ") + font);
    if (const char* text = str(options, "text", nullptr)) label->setString(text);
    // Set after font and text, which determine the label's own size.
    if (!size.ignore) label->setContentSize(eng::Size(size.width, size.height));
}

// What every kind reads: z-order, position, scale, anchor, rotation, tag and visibility.
void applyCommonOptions(eng::Node* node, const skel::Json* options) {
    node->setLocalZOrder(num(options, "ZOrder", 0));
    // Still the raw options position; for nodes below the root, readJsonNode adds the parent's
    // offset after addChild.
    node->setPosition(eng::Vec2(numf(options, "x", 0), numf(options, "y", 0)));
    node->setScaleX(numf(options, "scaleX", 1));
    node->setScaleY(numf(options, "scaleY", 1));
    node->setAnchorPoint(eng::Vec2(numf(options, "anchorPointX", 0.5f), numf(options, "anchorPointY", 0.5f)));
    node->setRotation(numf(options, "rotation", 0));
    node->setTag(num(options, "tag", 0));
    node->setVisible(flag(options, "visible", true));
}

} // namespace

eng::Node* XKLayerJson1x::createSkeletonFromOptions(const skel::Json* options, const std::string& name) {
    const skel::Json* custom = member(options, "customProperty");
    std::unique_ptr<skel::JsonDocument> doc;
    // "customProperty" is a string that itself contains JSON, for example
    // {"JsonFile":"a.json","AtlasFile":"a.atlas","AniLoop":true}, so it is parsed a second time.
    // The document must live to the end of the function, because the names read below come from
    // it.
    if (custom && custom->isString()) doc = skel::JsonDocument::parse(custom->valueString, custom->stringLength);
    const skel::Json* props = doc ? doc->root() : nullptr;
    const char* jsonFile = props ? props->getString("JsonFile", nullptr) : nullptr;
    const char* atlasFile = props ? props->getString("AtlasFile", nullptr) : nullptr;
    // Without both files nothing can be built. The null travels back through
    // createAndReadJsonNode, so the skeleton's children are skipped as well.
    if (!jsonFile || !atlasFile) {
        xkLog("readJsonNodeOptions", "skeleton without \"JsonFile\" and \"AtlasFile\", skipped: " + name);
        return nullptr;
    }
    eng::Node* node = createJsonNodeByType(name, JsonNodeSkeleton, jsonFile, atlasFile, false);
    auto* skeleton = dynamic_cast<XKSkeletonAnimation*>(node);
    // Covers both a failed load, where the node is null, and a node of another class.
    if (!skeleton) {
        xkLog("readJsonNodeOptions", std::string("skeleton not loaded, skipped: ") + jsonFile);
        return nullptr;
    }
    // The skin is chosen before the animation starts, so the first pose already uses it. Both are
    // optional, and without "AniLoop" the animation plays once.
    if (const char* skin = props->getString("Skin", nullptr)) skeleton->setSkin(skin);
    if (const char* animation = props->getString("Animation", nullptr))
        skeleton->playAnimation(animation, flag(props, "AniLoop", false), 0);
    return node;
}

void XKLayerJson1x::applyKindOptions(eng::Node* node, const skel::Json* options, int applyKind) {
    // "ignoreSize" matters only to sprites, buttons and bitmap text here. Panels and the scrolling
    // kinds always take width and height, which become 0 when missing.
    const OptionSize size{numf(options, "width", 0), numf(options, "height", 0), flag(options, "ignoreSize", true)};
    // The case comes from the options' class, not from the class the node was built as. The casts
    // make a mismatched pair skip its special part instead of treating the node as something it is
    // not.
    switch (applyKind) {
    case JsonNodeSprite:
    case JsonNodeButton:
        if (auto* sprite = dynamic_cast<XKSprite*>(node))
            applySpriteOptions(sprite, options, applyKind, size, m_spriteSheetMode);
        break;
    case JsonNodeLayer:
        // The size is set before clipping, and the clip area covers exactly that size from the
        // layer's own origin.
        node->setContentSize(eng::Size(size.width, size.height));
        if (auto* layer = dynamic_cast<XKLayer*>(node))
            if (flag(options, "clipAble", false)) layer->setClipArea(eng::Rect(0, 0, size.width, size.height), false);
        break;
    case JsonNodeScroll:
    case JsonNodeList:
    case JsonNodePage:
        node->setContentSize(eng::Size(size.width, size.height));
        if (auto* scroll = dynamic_cast<XKScrollLayer*>(node)) {
            // The real clip area comes with initWithSubNodes.
            if (flag(options, "editorClipAble", false)) scroll->setClipArea(eng::Rect(), false);
            scroll->setPageMode(applyKind == JsonNodePage);
        }
        break;
    case JsonNodeText:
        if (auto* label = dynamic_cast<eng::Label*>(node)) applyTextOptions(label, options);
        break;
    case JsonNodeBitmapText:
        if (auto* label = dynamic_cast<eng::Label*>(node)) applyBitmapTextOptions(label, options, size);
        break;
    // Skeletons land here; their optional touch size is set in readJsonNodeOptions.
    default:
        break;
    }
}

eng::Node* XKLayerJson1x::readJsonNodeOptions(const skel::Json* options, eng::Node* node, int kind,
                                              const std::string& name) {
    // Two kinds are at work: `kind` decides which class is built when node is null, while
    // applyKind, from the options' own "classname", decides which options are applied. For the
    // scrolling kinds only direction 1 is vertical; a missing direction reads as 2 and gives a
    // horizontal one.
    const bool isRoot = node == this;
    const int applyKind = getJsonNodeType(str(options, "classname", nullptr));

    // Kinds that are built from their options: the skeleton and the three lists.
    if (!node && kind == JsonNodeSkeleton)
        node = createSkeletonFromOptions(options, name);
    else if (!node && isScrollKind(kind))
        node = createJsonNodeByType(name, kind, nullptr, nullptr, num(options, "direction", 2) != 1);
    // Reached when a skeleton or list could not be built. Nothing has been registered yet, so no
    // registry entry is left behind.
    if (!node) return nullptr;

    // The kind's own part (the root, a layer, takes only the panel's), then the common part.
    if (!isRoot || applyKind == JsonNodeLayer) applyKindOptions(node, options, applyKind);
    applyCommonOptions(node, options);

    // A skeleton's touch size, the properties to restore later, and the name in the layout.
    if (auto* skeleton = dynamic_cast<XKSkeletonAnimation*>(node))
        if (!flag(options, "ignoreSize", true))
            skeleton->setTouchAbleSize(eng::Size(numf(options, "width", 0), numf(options, "height", 0)));
    if (XKBase* base = XKBase::convertToXKBase(node)) base->saveCurrentProperties();
    // The root is the layout itself and gets no entry; otherwise the registry would hold a
    // reference to its own owner. Registering here, before the children are read, puts a parent
    // ahead of its children.
    if (!isRoot) {
        addSubNode(name, node);
        node->setName(name);
    }
    return node;
}

// ---- 4. animations ------------------------------------------------------------------------------

void XKLayerJson1x::readJsonAnimation(const skel::Json* animation) {
    const char* name = str(animation, "name", nullptr);
    if (!name) return;
    const bool loop = flag(animation, "loop", false);
    // Seconds per frame number: with the default 0.1, frame 10 falls at 1 second.
    const float unitTime = numf(animation, "unittime", 0.1f);
    const skel::Json* nodes = member(animation, "actionnodelist");
    if (!nodes || !nodes->child) return;

    auto result = std::make_unique<XKJsonAnimation>();
    float end = 0;
    for (const skel::Json* entry = nodes->child; entry; entry = entry->next) {
        const char* nodeName = str(entry, "name", nullptr);
        // Lookup is by name and answers the first match, so among nodes sharing a name only the
        // first one built is animated. Entries without a matching node are skipped, and the rest
        // of the animation is kept.
        eng::Node* node = nodeName ? getSubNode(nodeName) : nullptr;
        if (!node) continue;
        if (eng::Action* action = readJsonNodeAnimation(entry, node, unitTime, loop, &end)) result->add(node, action);
    }
    result->setLoop(loop);
    // The length of one pass, taken from the node whose last frame comes latest, even when the
    // animation loops.
    result->setDuration(end);
    // A second animation with the same name replaces the first.
    m_animations[name] = std::move(result);
}

eng::Action* XKLayerJson1x::readJsonNodeAnimation(const skel::Json* nodeAnimation, eng::Node* node, float unitTime,
                                                  bool loop, float* end) {
    const skel::Json* frames = member(nodeAnimation, "actionframelist");
    if (!frames || !frames->child) return nullptr;
    // Frame positions use the same coordinates as the options, so they need the same shift as in
    // readJsonNode. This requires the node to be in the tree already, and the offset is fixed
    // here: later changes to the parent's size do not alter it.
    const eng::Vec2 offset = parentAnchorOffset(node->getParent());
    std::vector<eng::FiniteTimeAction*> steps;
    int previous = 0;
    float last = 0;
    for (const skel::Json* f = frames->child; f; f = f->next) {
        // Each step lasts from the previous frame to this one. Frames 0, 5 and 12 at 0.1 give 0,
        // 0.5 and 0.7 seconds, ending at 1.2; the step for frame 0 takes no time and sets the
        // starting pose. The subtraction is done in 64 bits so that extreme numbers cannot
        // overflow.
        const int id = num(f, "frameid", 0);
        // Frames out of order would ask for negative time: such a step takes none.
        const float duration = static_cast<float>(std::max<int64_t>(0, int64_t{id} - previous)) * unitTime;
        last = static_cast<float>(id) * unitTime;
        previous = id;
        // Position, rotation, scale and opacity run side by side over the same time. A member
        // missing from a frame means its default, not the previous frame's value, so a frame
        // without "opacity" fades to 255.
        eng::ActionInterval* step = eng::Spawn::create(
            eng::MoveTo::create(duration, eng::Vec2(numf(f, "positionx", 0), numf(f, "positiony", 0)) + offset),
            eng::RotateTo::create(duration, numf(f, "rotation", 0)),
            eng::ScaleTo::create(duration, numf(f, "scalex", 1), numf(f, "scaley", 1)),
            eng::FadeTo::create(duration, byte(num(f, "opacity", 255))));
        eng::ease::Type type;
        // The ease wraps the whole group, so all four changes follow one curve. `type` is read
        // only when the lookup has filled it.
        if (easeOfTweenType(num(f, "tweenType", 0), &type)) step = eng::Ease::create(step, type);
        steps.push_back(step);
    }
    *end = std::max(*end, last);
    // The steps are never empty here, because a list without frames has returned above.
    eng::ActionInterval* sequence = eng::Sequence::create(steps);
    eng::Action* action = loop ? static_cast<eng::Action*>(eng::RepeatForever::create(sequence)) : sequence;
    action->setTag(num(nodeAnimation, "ActionTag", 0));
    return action;
}

// ---- 5. plays -----------------------------------------------------------------------------------

XKJsonAnimation* XKLayerJson1x::getJsonAnimation(const char* name) const {
    // A null name must not reach find, where it would be turned into a string. The returned
    // pointer stays owned by m_animations and is valid until that animation is replaced or the
    // layout is read again.
    if (!name) return nullptr;
    auto it = m_animations.find(name);
    return it == m_animations.end() ? nullptr : it->second.get();
}

XKActionTimeline* XKLayerJson1x::playAnimation(const char* name, bool stopOthers, bool, eng::Node*,
                                               const AnimationStartCallback&) {
    // The loop, target and start callback arguments are ignored: looping was built into the
    // actions at reading time. The null result only means that this generation has no timeline
    // object; it does not signal failure.
    if (XKJsonAnimation* a = getJsonAnimation(name)) a->playAnimation(stopOthers);
    return nullptr;
}

XKActionTimeline* XKLayerJson1x::playAllAnimation(bool stopOthers, bool, eng::Node*, const AnimationStartCallback&) {
    // The names are copied first, so the loop stays valid even if a play changes the map.
    std::vector<std::string> names;
    for (const auto& entry : m_animations)
        names.push_back(entry.first);
    // The `true` has no effect, since playAnimation ignores it; each animation loops or not as its
    // file says.
    for (const std::string& name : names)
        playAnimation(name.c_str(), stopOthers, true, nullptr, AnimationStartCallback());
    return nullptr;
}

void XKLayerJson1x::stopAnimation(const char* name) {
    if (XKJsonAnimation* a = getJsonAnimation(name)) a->stopAnimation();
}

void XKLayerJson1x::stopAllAnimation() {
    // This walks the map itself, not a copy, so stopping an animation must not add or remove
    // entries.
    for (const auto& entry : m_animations)
        entry.second->stopAnimation();
}

bool XKLayerJson1x::isAnimationLoop(const char* name) {
    XKJsonAnimation* a = getJsonAnimation(name);
    return a && a->isLoop();
}

bool XKLayerJson1x::isAnimationPlaying(const char* name) {
    XKJsonAnimation* a = getJsonAnimation(name);
    return a && a->isAnimationPlaying();
}

float XKLayerJson1x::getAnimationDuration(const char* name) {
    // An unknown name gives 0, the same as an animation whose frames all stand at 0, so the result
    // cannot tell the two apart.
    XKJsonAnimation* a = getJsonAnimation(name);
    return a ? a->getDuration() : 0.0f;
}

// ---- 6. resource scans --------------------------------------------------------------------------

void XKLayerJson1x::parseJsonPreloadRoot(PreloadJsonResourceInfo* info, const skel::Json* document) {
    XKLayerJson1xPreloadScan::parseJsonPreloadRoot(info, document);
}

void XKLayerJson1x::parseJsonPreloadNode(const skel::Json* node, PreloadJsonResourceInfo* info, bool usesSheets) {
    XKLayerJson1xPreloadScan::parseJsonPreloadNode(node, info, usesSheets);
}
