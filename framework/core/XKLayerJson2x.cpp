// Contents: 1. creation and kinds  2. parse helpers  3. reading the tree  4. general options
//           5. kind options  6. animation plays  7. resource scans
#include "framework/core/XKLayerJson2x.h"

#include "framework/core/XKActionTimeline.h"
#include "framework/core/XKCast.h"
#include "framework/core/XKLayerJsonFields.h"
#include "framework/core/XKLayerJsonPreloadScan.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/core/XKSpriteImageView.h"
#include "framework/services/XKUtils.h"
#include "framework/widgets/XKButton.h"
#include "framework/widgets/XKScrollLayer.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/LayerGradient.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "skeleton/Json.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using namespace layout_fields;

// Editor values carry noise beyond two decimals; they are cut toward zero, as the editor shows them.
// Values too large for that (which have no decimals left as floats) stay as they are.
float cut2(float v) {
    // For example 1.239 scales to 123.9, is cut to 123 and comes back as 1.23; -1.239 becomes
    // -1.23, so negative values also move toward zero.
    const float scaled = v * 100.0f;
    // Written as a negated "less than" so that NaN is returned here too. Casting NaN or a float
    // beyond the int range to int is undefined in C++, so this test has to stay ahead of the cast.
    if (!(std::fabs(scaled) < 2147483520.0f)) return v;
    return static_cast<float>(static_cast<int>(scaled)) / 100.0f;
}

// Files being read, outermost first: a nested layout that names one of them would never end.
std::vector<std::string>& filesBeingRead() {
    // One list for the whole process and without a lock, so layouts have to be read on one thread
    // at a time.
    static std::vector<std::string> files;
    return files;
}
// Scope guard for one entry of the list above: the name goes in when reading starts and comes out
// on whichever path the reading function leaves. Guards nest strictly, so the last entry is the
// one that belongs to the guard being destroyed.
struct ReadingFile {
    explicit ReadingFile(const std::string& file) { filesBeingRead().push_back(file); }
    ~ReadingFile() { filesBeingRead().pop_back(); }
};

// A missing member counts as 0, so options without any of the four give an empty rectangle at the
// origin.
eng::Rect capInsets(const skel::Json* o) {
    return eng::Rect(numf(o, "Scale9OriginX", 0), numf(o, "Scale9OriginY", 0), numf(o, "Scale9Width", 0),
                     numf(o, "Scale9Height", 0));
}

// Kept from label to label, so that a screen of labels in one font does not copy its name anew.
eng::TTFConfig& ttfScratch() {
    // What the last label on this thread wrote is still in here. A user has to set each field it
    // depends on before handing the config on.
    thread_local eng::TTFConfig config;
    return config;
}

} // namespace

// ---- 1. creation and kinds ----------------------------------------------------------------------

XKLayerJson2x* XKLayerJson2x::create(const std::string& file) {
    // The lambda reports failure when the file is already being read further out or when its tree
    // is nested too deep.
    return eng::createAutoreleased<XKLayerJson2x>(
        [&](XKLayerJson2x* layout) { return layout->initFromJsonFile(file); });
}

// A layout without a document. The nested-layout kind starts from this and is filled by
// initFromJsonFile once its options are read.
XKLayerJson2x* XKLayerJson2x::createEmpty() {
    return eng::createAutoreleased<XKLayerJson2x>([](XKLayerJson2x* layout) { return layout->init(); });
}

XKLayerJson2x::~XKLayerJson2x() {
    // Balances the retain in initFromJson.
    if (m_actionTimeline) m_actionTimeline->release();
}

// Finds the kind from "ctype". Several names share a kind: panels, layers and single nodes all
// become JsonNodeLayer, for instance.
int XKLayerJson2x::getJsonNodeType(const skel::Json* nodeObject) {
    struct Row {
        const char* ctype;
        size_t length;
        int kind;
    };
    // Every node asks, so names of another length are passed over without comparing them.
    auto row = [](const char* ctype, int kind) { return Row{ctype, std::strlen(ctype), kind}; };
    // Built on the first call only, so the name lengths are measured once and not for each node.
    static const Row table[] = {
        row("SpriteObjectData", JsonNodeSprite),       row("ZPSpriteObjectData", JsonNodeSprite),
        row("ImageViewObjectData", JsonNodeImageView), row("PanelObjectData", JsonNodeLayer),
        row("LayerObjectData", JsonNodeLayer),         row("SingleNodeObjectData", JsonNodeLayer),
        row("ZPSpineObjectData", JsonNodeSkeleton),    row("ButtonObjectData", JsonNodeButton),
        row("TextObjectData", JsonNodeText),           row("TextBMFontObjectData", JsonNodeBitmapText),
        row("ListViewObjectData", JsonNodeList),       row("ScrollViewObjectData", JsonNodeScroll),
        row("PageViewObjectData", JsonNodePage),       row("ParticleObjectData", JsonNodeParticle),
        row("ProjectNodeObjectData", JsonNodeLayout),  row("GameMapObjectData", JsonNodeTileMap)};
    const char* ctype = str(nodeObject, "ctype", nullptr);
    if (!ctype) return JsonNodeNone;
    const size_t length = std::strlen(ctype);
    for (const Row& r : table)
        if (r.length == length && std::memcmp(r.ctype, ctype, length) == 0) return r.kind;
    // createAndReadJsonNode leaves out a node of no known kind together with its children; for the
    // root it only means that no options are applied.
    return JsonNodeNone;
}

eng::Node* XKLayerJson2x::createJsonNodeByType(const std::string& name, int kind, const char* file,
                                               const char* secondFile, bool horizontal) {
    // Stays null when a particle system or tile map has no file, or when the creation itself
    // fails; callers have to test the answer.
    eng::Node* node = nullptr;
    switch (kind) {
    case JsonNodeImageView: {
        // Without a file the view is only initialised, and the image may still be loaded by the
        // sprite options.
        node = file ? XKSpriteImageView::create(file, true)
                    : eng::createAutoreleased<XKSpriteImageView>([](XKSpriteImageView* view) { return view->init(); });
        break;
    }
    case JsonNodeButton:
        // The reader loads `file`, the normal image, right after the other image options.
        node = file ? XKButton::createAwaitingImage() : XKButton::create();
        break;
    case JsonNodeParticle:
        node = file ? eng::ParticleSystemQuad::create(file) : nullptr;
        break;
    case JsonNodeLayout:
        // The file is not read here: readJsonNodeOptionsLayerJson does that, so a nested layout
        // that cannot be read still has a node.
        node = createEmpty();
        break;
    case JsonNodeTileMap:
        node = file ? eng::TMXTiledMap::create(file) : nullptr;
        break;
    default:
        // Sprites, layers, texts, skeletons and the scrolling kinds are built by the base class.
        node = XKLayerJson::createJsonNodeByType(name, kind, file, secondFile, horizontal);
        break;
    }
    if (node) {
        // A layout's tint and fade reach all its descendants.
        node->setCascadeColorEnabled(true);
        node->setCascadeOpacityEnabled(true);
    }
    return node;
}

// ---- 2. parse helpers ---------------------------------------------------------------------------

eng::Vec2 XKLayerJson2x::parseJsonPosition(const skel::Json* o) {
    return eng::Vec2(cut2(numf(o, "X", 0)), cut2(numf(o, "Y", 0)));
}

eng::Size XKLayerJson2x::parseJsonSize(const skel::Json* o, bool* present) {
    // Lets the caller tell a missing size from one of 0 x 0: readers set the node's size only when
    // the object is there.
    if (present) *present = o != nullptr;
    return eng::Size(cut2(numf(o, "X", 0)), cut2(numf(o, "Y", 0)));
}

eng::Vec2 XKLayerJson2x::parseJsonScale(const skel::Json* o) {
    // A missing axis counts as 1, which leaves the node unscaled on it.
    return eng::Vec2(cut2(numf(o, "ScaleX", 1)), cut2(numf(o, "ScaleY", 1)));
}

eng::Vec2 XKLayerJson2x::parseJsonAnchorPoint(const skel::Json* o) {
    // The document stores anchors under the same member names as scales, but here a missing axis
    // counts as 0, the left or bottom edge. The two parsers are therefore not interchangeable.
    return eng::Vec2(cut2(numf(o, "ScaleX", 0)), cut2(numf(o, "ScaleY", 0)));
}

eng::Rgb8 XKLayerJson2x::parseJsonColor(const skel::Json* o) {
    // Each missing channel counts as 255 by itself, so an object holding only R = 0 gives 0, 255,
    // 255.
    return eng::Rgb8(byte(num(o, "R", 255)), byte(num(o, "G", 255)), byte(num(o, "B", 255)));
}

// Takes either a plain string or an object with "Path", and answers null for an empty name, so
// callers need a single test for "no file". The answer points into the document and may be used
// only while the document lives.
const char* XKLayerJson2x::parseJsonFilePath(const skel::Json* o) {
    if (!o) return nullptr;
    if (o->isString()) return *o->valueString ? o->valueString : nullptr; // a plain name
    const char* path = o->getString("Path", nullptr);
    return path && *path ? path : nullptr;
}

// The two members fall back separately: with "Src" alone, the given source factor is combined with
// one minus source alpha.
eng::BlendFunc XKLayerJson2x::parseJsonBlendFunc(const skel::Json* o) {
    if (!o) return eng::BlendFunc::ALPHA_PREMULTIPLIED;
    eng::BlendFunc blend;
    blend.src = static_cast<unsigned>(num(o, "Src", eng::blend::kOne));
    blend.dst = static_cast<unsigned>(num(o, "Dst", eng::blend::kOneMinusSrcAlpha));
    return blend;
}

// Left is the answer only for a member that is absent or not a string. "HT_Center" gives the
// centre and every other string gives right.
int XKLayerJson2x::parseJsonTextHAlignment(const skel::Json* o) {
    if (!o || !o->isString()) return static_cast<int>(eng::TextHAlignment::LEFT);
    if (std::strcmp(o->valueString, "HT_Center") == 0) return static_cast<int>(eng::TextHAlignment::CENTER);
    return static_cast<int>(eng::TextHAlignment::RIGHT);
}

// Same scheme as the horizontal one: absent means top, "VT_Center" means centre, and every other
// string means bottom.
int XKLayerJson2x::parseJsonTextVAlignment(const skel::Json* o) {
    if (!o || !o->isString()) return static_cast<int>(eng::TextVAlignment::TOP);
    if (std::strcmp(o->valueString, "VT_Center") == 0) return static_cast<int>(eng::TextVAlignment::CENTER);
    return static_cast<int>(eng::TextVAlignment::BOTTOM);
}

// ---- 3. reading the tree ------------------------------------------------------------------------

bool XKLayerJson2x::initFromJsonFile(const std::string& file) {
    // Names are compared exactly as written. If A holds B and B holds A, the list is A, B when A
    // is asked for again, and that inner layout fails here.
    const auto& reading = filesBeingRead();
    // A layout that includes itself is left empty rather than read without end.
    if (std::find(reading.begin(), reading.end(), file) != reading.end()) return false;
    return initFromParsedFile(file);
}

bool XKLayerJson2x::initFromJson(const skel::Json* document, const std::string& file) {
    // Nothing of an earlier timeline has been touched yet when this fails.
    if (!XKLayer::init()) return false;
    XKLayerJson::initFromJson(document, file);
    // The layout can be initialised a second time; the timeline it retained for the earlier
    // document is given up first.
    if (m_actionTimeline) {
        m_actionTimeline->release();
        m_actionTimeline = nullptr;
    }
    // Has to live until the end of the function, because nested layouts are read, and check the
    // list, while the tree below is built.
    ReadingFile reading(file);
    // The tree and the timelines sit side by side in the inner "Content": "ObjectData" is the root
    // node, and the object as a whole goes to the timeline reader.
    const skel::Json* scene = member(member(document, "Content"), "Content");
    if (const skel::Json* root = member(scene, "ObjectData"))
        readJsonNode(root, this, getJsonNodeType(root), str(root, "Name", ""));
    // Comes after the tree because gotoFrame works on the nodes, which by then exist and carry
    // their action tags.
    if (XKActionTimeline* t = XKActionTimeline::createActionTimeline(scene)) {
        t->setTag(kTimelineActionTag);
        // The creator's answer is not owned by the layout; this reference keeps it until the
        // destructor or the next initialisation.
        t->retain();
        m_actionTimeline = t;
        // Every animated node shows its frame-0 state from the start.
        t->gotoFrame(this);
    }
    // Nesting beyond the limit fails the whole layout, even though the nodes read before that
    // point have already been added.
    return !isTooDeep();
}

// Applies the options first, then reads the children into the resulting node. The node passed in
// may be null for kinds that their option readers build, and the answer may be another node than
// the one passed in, so callers must go on with the answer.
eng::Node* XKLayerJson2x::readJsonNode(const skel::Json* o, eng::Node* node, int kind, const std::string& name) {
    // Counts one level of recursion for as long as this call lasts, which bounds the stack a
    // deeply nested document can use.
    NodeDepth depth(*this);
    if (depth.tooDeep()) return nullptr;
    node = readJsonNodeOptions(o, node, kind, name);
    if (!node) return nullptr;

    // Rises by 10 for each child that is really added, so children that are left out make no gap:
    // known, unknown, known gives 10 and 20. The drawing order is the document's order.
    int z = 0;
    if (const skel::Json* children = member(o, "Children")) {
        // The document's count is an upper limit, since some children may be left out.
        if (children->size > 0) node->reserveChildren(node->getChildrenCount() + static_cast<size_t>(children->size));
        for (const skel::Json* c = children->child; c; c = c->next) {
            // The next sibling's part of the document arrives while this child is built.
            skel::jsonPrefetchSubtree(c->next);
            int childKind = JsonNodeNone;
            // The child comes back complete, with its own subtree, and is added to the parent only
            // then.
            eng::Node* child = createAndReadJsonNode(c, &childKind);
            if (!child) continue;
            z += 10;
            node->addChild(child, z);
            // Saved after the child's options have been applied, so the saved state is the one the
            // layout describes.
            if (XKBase* base = XKBase::convertToXKBase(child)) base->saveCurrentProperties();
            // A scrolling child is set up only now, when its items are all in it and a list has
            // already moved them into place. Its own clip setting is passed back in so that
            // "ClipAble" from the options is kept.
            if (childKind == JsonNodeScroll || childKind == JsonNodeList || childKind == JsonNodePage)
                if (auto* scroll = xkCast<XKScrollLayer>(child)) scroll->initWithSubNodes(scroll->isClipAreaEnabled());
        }
    }

    // A vertical list whose first item sticks out above the list: every item moves down by that much.
    auto* list = kind == JsonNodeList ? xkCast<XKScrollLayer>(node) : nullptr;
    // Only the first item is measured; the rest are moved by the same distance, so the spacing
    // between them does not change.
    if (list && !list->isHScrollbox() && node->getChildrenCount() > 0) {
        eng::Node* first = node->getChildren().at(0);
        // The upper edge, whatever the anchor. With a list 300 high and a first item 80 high,
        // anchored at 0.5 and placed at y 280, the edge is 280 + 80 x 0.5 = 320. That is 20 too
        // high, so the item goes to y 260.
        const float top = first->getPositionY() + first->getContentSize().height * (1 - first->getAnchorPoint().y);
        const float d = top - node->getContentSize().height;
        if (d > 0)
            for (eng::Node* child : node->getChildren()) {
                child->setPositionY(child->getPositionY() - d);
                // The loop above saved the position before this move; without saving again, a
                // later return to the saved position would undo the shift.
                if (XKBase* base = XKBase::convertToXKBase(child)) base->saveCurrentPosition();
            }
    }
    return node;
}

// Builds one node with its subtree, or answers null when it is to be left out. The kind is handed
// back because the caller finishes scrolling nodes after adding them.
eng::Node* XKLayerJson2x::createAndReadJsonNode(const skel::Json* o, int* kind) {
    *kind = getJsonNodeType(o);
    if (*kind == JsonNodeNone) return nullptr;
    const std::string name = str(o, "Name", "");
    eng::Node* node = nullptr;
    switch (*kind) {
    case JsonNodeSprite:
    case JsonNodeImageView: {
        // Built with their image at once, rather than built empty and initialised again with it.
        const bool placeholder = flag(o, "EditorOnly", false) || flag(o, "LayoutOnly", false);
        // A placeholder gets no file because its image would be wasted: the sprite options drop
        // the node or put a plain one in its place.
        const char* file = placeholder ? nullptr : parseJsonFilePath(member(o, "FileData"));
        node = createJsonNodeByType(name, *kind, file, nullptr, false);
        if (!node) return nullptr;
        // Tells readJsonNodeOptionsSprite that this very node already has its image, so the file
        // is not loaded a second time.
        if (file) m_builtWithFile = node;
        break;
    }
    case JsonNodeButton: {
        // With a normal image the button is made without the empty inner sprite that image replaces.
        const char* normal = parseJsonFilePath(member(o, "NormalFileData"));
        node = createJsonNodeByType(name, *kind, normal, nullptr, false);
        if (!node) return nullptr;
        break;
    }
    case JsonNodeLayer:
    case JsonNodeText:
    case JsonNodeBitmapText:
    case JsonNodeLayout:
        node = createJsonNodeByType(name, *kind, nullptr, nullptr, false);
        if (!node) return nullptr;
        break;
    default: // built by their option readers, which need their files or the direction
        break;
    }
    // Holds the node made above until this function ends, even if its option reader answers with
    // another node or null. It is empty for the kinds that are built later.
    eng::RefPtr<eng::Node> keep(node);
    node = readJsonNode(o, node, *kind, name);
    m_builtWithFile = nullptr; // the sprite options took it, or a reader of a subclass had no use for it
    if (!node) return nullptr;
    // Called once the node's whole subtree is read but before the node is added to its parent.
    readJsonNodeCompleted(name, node);
    return node;
}

// Runs the reader of the kind, then the name, the general options and the registration on whatever
// node that reader answered.
eng::Node* XKLayerJson2x::readJsonNodeOptions(const skel::Json* o, eng::Node* node, int kind, const std::string& name) {
    if (kind == JsonNodeNone) return node; // only the root gets here with no kind
    const bool isRoot = node == this;

    eng::Node* result = node;
    if (isRoot) {
        // The layout is a layer: of the kind readers only the layer's applies to it (the others would
        // build or load another node in its place).
        if (kind == JsonNodeLayer) result = readJsonNodeOptionsLayer(o, node);
    } else {
        switch (kind) {
        case JsonNodeLayer:
            result = readJsonNodeOptionsLayer(o, node);
            break;
        case JsonNodeSprite:
            result = readJsonNodeOptionsSprite(o, node);
            break;
        case JsonNodeButton:
            result = readJsonNodeOptionsButton(o, node);
            break;
        case JsonNodeText:
            result = readJsonNodeOptionsLabel(o, node);
            break;
        case JsonNodeSkeleton:
            result = readJsonNodeOptionsSpine(o, name);
            break;
        case JsonNodeBitmapText:
            result = readJsonNodeOptionsBMFont(o, node);
            break;
        case JsonNodeScroll:
        case JsonNodeList:
        case JsonNodePage:
            result = readJsonNodeOptionsScrollLayer(o, name, kind);
            break;
        case JsonNodeImageView:
            result = readJsonNodeOptionsImageView(o, node);
            break;
        case JsonNodeParticle:
            result = readJsonNodeOptionsParticle(o, name);
            break;
        case JsonNodeLayout:
            result = readJsonNodeOptionsLayerJson(o, node);
            break;
        case JsonNodeTileMap:
            result = readJsonNodeOptionsTMXTiledMap(o, name);
            break;
        default:
            break;
        }
    }
    // A reader answers null to have the node left out; its children are then not read either.
    if (!result) return nullptr;
    result->setName(name);
    // Must follow the kind's reader: that one may have swapped the node, and the touch area set
    // here is taken from the content size it gave.
    readJsonNodeOptionsGeneral(o, result, kind);
    // Registered under its name in this layout. The root is the layout itself and is not entered.
    if (result != this) addSubNode(name, result);
    return result;
}

// ---- 4. general options -------------------------------------------------------------------------

eng::Node* XKLayerJson2x::readJsonNodeOptionsGeneral(const skel::Json* o, eng::Node* node, int kind) {
    node->setTag(num(o, "Tag", -1));
    const eng::Vec2 anchor = parseJsonAnchorPoint(member(o, "AnchorPoint"));
    node->setAnchorPoint(anchor);
    // With an anchor of 0, 0 the position is the lower left corner whether the anchor is ignored
    // or not, so only another anchor needs the switch.
    if (kind == JsonNodeLayer && (anchor.x != 0 || anchor.y != 0)) node->setIgnoreAnchorPointForPosition(false);
    node->setPosition(parseJsonPosition(member(o, "Position")));
    const eng::Vec2 scale = parseJsonScale(member(o, "Scale"));
    node->setScale(scale.x, scale.y);
    node->setRotation(cut2(numf(o, "Rotation", 0)));
    const float skewX = cut2(numf(o, "RotationSkewX", 0));
    const float skewY = cut2(numf(o, "RotationSkewY", 0));
    node->setRotationSkewX(skewX);
    // Nearly equal skews are the editor's way of writing a rotation.
    const float diff = skewX - skewY;
    // With 30.10 and 30.00 the difference is 0.10 and both axes get 30.10. With 30.00 and 29.75 it
    // is exactly 0.25, outside the range, and each axis keeps its own value.
    node->setRotationSkewY(diff > -0.25f && diff < 0.25f ? skewX : skewY);
    // A node not yet in the tree that shows its own colour and opacity already would only walk
    // its subtree to the same values again: most nodes keep the defaults.
    const bool unparented = node->getParent() == nullptr;
    // A label took "CColor" as its text colour in readJsonNodeOptionsLabel; as the node's colour
    // too, it would tint the text twice. Bitmap texts are not excluded and get their colour here.
    if (kind != JsonNodeText) {
        const eng::Rgb8 colour = parseJsonColor(member(o, "CColor"));
        if (!unparented || colour != node->getColor() || colour != node->getDisplayedColor()) node->setColor(colour);
    }
    node->setVisible(flag(o, "VisibleForFrame", true));
    const uint8_t alpha = byte(num(o, "Alpha", 255));
    if (!unparented || alpha != node->getOpacity() || alpha != node->getDisplayedOpacity()) node->setOpacity(alpha);

    XKBase* base = XKBase::convertToXKBase(node);
    if (!base) {
        // For nodes outside XKBase the pointer holds the tag number itself. It points to nothing
        // and must not be followed or freed.
        node->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(num(o, "ActionTag", 0))));
        return node;
    }
    base->setUserString(str(o, "UserData", ""));
    base->setAnimationActionTag(num(o, "ActionTag", 0));
    // The member's presence is enough to make the node clickable; its value is not read here.
    if (member(o, "CallBackName")) {
        // The game binds the callback by node name (setSubNodeOnClick).
        base->setTouchSwallowsTouches(true);
        base->setClickAble(true);
        base->noClickMoveEffect();
        const eng::Size& size = node->getContentSize();
        // The area is a copy of the size at this moment, in the node's own coordinates; a later
        // change of the content size does not alter the rectangle passed here.
        base->setCustomizeTouchRect(eng::Rect(0, 0, size.width, size.height), true);
    }
    return node;
}

// ---- 5. kind options ----------------------------------------------------------------------------

eng::Node* XKLayerJson2x::readJsonNodeOptionsLayer(const skel::Json* o, eng::Node* node) {
    // Without "Size" the node keeps the content size it has, while the clip area and the
    // backgrounds below are worked out with 0 x 0.
    bool hasSize = false;
    const eng::Size size = parseJsonSize(member(o, "Size"), &hasSize);
    if (hasSize) node->setContentSize(size);
    // The scrolling kinds come through here as well, from readJsonNodeOptionsScrollLayer.
    auto* layer = xkCast<XKLayer>(node);
    if (!layer) return node;
    const float w = size.width, h = size.height;
    if (flag(o, "ClipAble", false)) layer->setClipArea(eng::Rect(0, 0, w, h), false);

    // Backgrounds are centred, so a 200 x 100 layer puts them at 100, 50. They go into the
    // protected node, apart from the ordinary children, so code that walks the children, like the
    // list shift in readJsonNode, does not meet them.
    auto addBackground = [layer, w, h](eng::Node* background) {
        background->setPosition(w / 2, h / 2);
        layer->getProtectedNode()->addChild(background, 0, kBackgroundTag);
    };
    const uint8_t alpha = byte(num(o, "BackColorAlpha", 255));
    eng::LayerColor* colour = nullptr;
    // 1 fills with one colour, 2 with a gradient, and any other value adds no colour. The alpha
    // read above goes into the single colour or into both ends of the gradient.
    switch (num(o, "ComboBoxIndex", 0)) {
    case 1:
        colour = eng::LayerColor::create(eng::Rgba8(parseJsonColor(member(o, "SingleColor")), alpha), w, h);
        break;
    case 2: {
        const skel::Json* v = member(o, "ColorVector");
        const eng::Vec2 vector(cut2(numf(v, "ScaleX", 1)), cut2(numf(v, "ScaleY", 1)));
        auto* gradient = eng::LayerGradient::create(eng::Rgba8(parseJsonColor(member(o, "FirstColor")), alpha),
                                                    eng::Rgba8(parseJsonColor(member(o, "EndColor")), alpha), vector);
        // The gradient is created without a size, unlike the plain colour, so it is given one
        // here.
        if (gradient) gradient->setContentSize(eng::Size(w, h));
        colour = gradient;
        break;
    }
    default:
        break;
    }
    if (colour) {
        // Colour layers are placed by their lower left corner unless the anchor counts; with it at
        // the middle, the shared placement at half the size fits them as it fits a sprite.
        colour->setIgnoreAnchorPointForPosition(false);
        colour->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        addBackground(colour);
    }
    if (const char* file = parseJsonFilePath(member(o, "FileData"))) {
        eng::Node* image = nullptr;
        // The image is added after the colour at the same level, so it is drawn over it. A
        // nine-slice image is stretched to the layer's size, while a plain one keeps its own size
        // in the middle.
        if (flag(o, "Scale9Enable", false)) {
            if (eng::NineSliceSprite* nine = eng::NineSliceSprite::create(file)) {
                nine->setScale9Enabled(true);
                nine->setContentSize(eng::Size(w, h));
                nine->setCapInsets(capInsets(o));
                image = nine;
            }
        } else {
            image = eng::Sprite::create(file);
        }
        if (image) addBackground(image);
    }
    return node;
}

eng::Node* XKLayerJson2x::readJsonNodeOptionsSprite(const skel::Json* o, eng::Node* node) {
    // Tested first, so a node with both flags is left out together with its children.
    if (flag(o, "EditorOnly", false)) return nullptr;
    // The plain node takes over the place, name and children of the sprite but draws nothing.
    if (flag(o, "LayoutOnly", false)) return eng::Node::create();
    auto* sprite = xkCast<XKSprite>(node);
    if (!sprite) return node;
    // Compared before the mark is cleared on the next line; clearing it keeps the mark from
    // applying to a later node.
    const bool built = node == m_builtWithFile;
    m_builtWithFile = nullptr;
    if (const char* file = parseJsonFilePath(member(o, "FileData")))
        if (!built) sprite->initWithFile(file, true); // a missing image leaves the sprite empty
    sprite->setFlippedX(flag(o, "FlipX", false));
    sprite->setFlippedY(flag(o, "FlipY", false));
    const eng::BlendFunc blend = parseJsonBlendFunc(member(o, "BlendFunc"));
    if (auto* view = xkCast<XKSpriteImageView>(sprite))
        view->setBlendFunc(blend);
    else
        sprite->setBlendFunc(blend);
    return node;
}

eng::Node* XKLayerJson2x::readJsonNodeOptionsImageView(const skel::Json* o, eng::Node* node) {
    // May answer null or a plain node for placeholders. The cast below then finds no view, and
    // that answer is passed on unchanged.
    node = readJsonNodeOptionsSprite(o, node);
    auto* view = xkCast<XKSpriteImageView>(node);
    if (!view) return node;
    bool hasSize = false;
    const eng::Size size = parseJsonSize(member(o, "Size"), &hasSize);
    // Follows the image, so that the size in the layout has the last word over the image's own.
    if (hasSize) view->setContentSize(size);
    if (flag(o, "Scale9Enable", false)) {
        view->setCapInsets(capInsets(o));
        view->setScale9Enabled(true);
    }
    return node;
}

eng::Node* XKLayerJson2x::readJsonNodeOptionsButton(const skel::Json* o, eng::Node* node) {
    // A button takes all image view options first, including the placeholder flags, and then adds
    // its state images and title.
    node = readJsonNodeOptionsImageView(o, node);
    auto* button = xkCast<XKButton>(node);
    if (!button) return node;
    const skel::Json* normalRef = member(o, "NormalFileData");
    const char* normal = parseJsonFilePath(normalRef);
    if (normal) {
        // Gives the button the image it was created to wait for in createJsonNodeByType.
        button->initWithFile(normal, true);
        button->setNormalFileName(normal);
    }
    if (const char* disabled = parseJsonFilePath(member(o, "DisabledFileData"))) button->setDisabledFileName(disabled);
    if (const char* pressed = parseJsonFilePath(member(o, "PressedFileData"))) {
        button->setSelectedFileName(pressed);
        // A pressed image of its own replaces the default darkening.
        const char* normalPath = normalRef ? normalRef->getString("Path", nullptr) : nullptr;
        // Normal a.png with pressed b.png switches the effect off. When both name a.png, or the
        // normal image has no "Path", the effect stays, as it would be the only sign of a press.
        if (normalPath && std::strcmp(normalPath, pressed) != 0) button->noClickMoveEffect();
    }
    const char* text = str(o, "ButtonText", "");
    const char* font = parseJsonFilePath(member(o, "FontResource"));
    const eng::Rgb8 colour = parseJsonColor(member(o, "TextColor"));
    const int size = num(o, "FontSize", 14);
    if (font) {
        button->setTitle(text, font, static_cast<float>(size), colour);
    } else {
        button->setTitle(text);
        button->setTitleFontSize(static_cast<float>(size));
        button->setTitleColor(colour);
    }
    // Comes last, when the images for each state and the title are already in place.
    button->setEnabled(flag(o, "DisplayState", true), true);
    return node;
}

eng::Node* XKLayerJson2x::readJsonNodeOptionsLabel(const skel::Json* o, eng::Node* node) {
    auto* label = xkCast<eng::Label>(node);
    if (!label) return node;
    bool hasSize = false;
    const eng::Size size = parseJsonSize(member(o, "Size"), &hasSize);
    // The fixed box needs both the flag and a size; otherwise the label's dimensions are left
    // alone.
    if (flag(o, "IsCustomSize", false) && hasSize) label->setDimensions(size.width, size.height);
    label->setAlignment(static_cast<eng::TextHAlignment>(parseJsonTextHAlignment(member(o, "HorizontalAlignmentType"))),
                        static_cast<eng::TextVAlignment>(parseJsonTextVAlignment(member(o, "VerticalAlignmentType"))));
    const int fontSize = num(o, "FontSize", 14);
    if (const char* font = parseJsonFilePath(member(o, "FontResource"))) {
        // The three fields are written for each label because the config is shared. The outline
        // size is carried over from the label so that the new config does not replace it with an
        // earlier label's.
        eng::TTFConfig& config = ttfScratch();
        config.fontFilePath = font;
        config.fontSize = static_cast<float>(fontSize);
        config.outlineSize = label->getOutlineSize();
        label->setTTFConfig(config);
        // The outline options are read only for labels with a font file; with the system font just
        // the size is applied.
        if (flag(o, "OutlineEnabled", false))
            label->enableOutline(eng::Rgba8(parseJsonColor(member(o, "OutlineColor")), 255), num(o, "OutlineSize", 1));
    } else {
        label->setSystemFontSize(static_cast<float>(fontSize));
    }
    // The default offset of 2, -2 puts the shadow to the right and below, as y grows upward.
    if (flag(o, "ShadowEnabled", false))
        label->enableShadow(
            eng::Rgba8(parseJsonColor(member(o, "ShadowColor")), 255),
            eng::Size(static_cast<float>(num(o, "ShadowOffsetX", 2)), static_cast<float>(num(o, "ShadowOffsetY", -2))),
            0);
    // Opaque on purpose of the split with the general options, which apply "Alpha" to the node as
    // its opacity.
    label->setTextColor(eng::Rgba8(parseJsonColor(member(o, "CColor")), 255));
    if (const skel::Json* text = member(o, "LabelText"))
        if (text->isString()) label->setString(text->valueString);
    return node;
}

eng::Node* XKLayerJson2x::readJsonNodeOptionsBMFont(const skel::Json* o, eng::Node* node) {
    auto* label = xkCast<eng::Label>(node);
    if (!label) return node;
    // Without a font file the label keeps the font it was created with, and the text is still set.
    if (const char* font = parseJsonFilePath(member(o, "LabelBMFontFile_CNB")))
        label->setBMFontFilePath(font, eng::Vec2::ZERO);
    if (const skel::Json* text = member(o, "LabelText"))
        if (text->isString()) label->setString(text->valueString);
    return node;
}

eng::Node* XKLayerJson2x::readJsonNodeOptionsSpine(const skel::Json* o, const std::string& name) {
    // Checked before anything is loaded, since a skeleton is not built until this reader runs.
    if (flag(o, "EditorOnly", false)) return nullptr;
    if (flag(o, "LayoutOnly", false)) return eng::Node::create();
    const char* jsonFile = parseJsonFilePath(member(o, "JsonFile"));
    if (!jsonFile) return nullptr;
    // The atlas is expected beside the skeleton under the same name: hero.json goes with
    // hero.atlas.
    const std::string atlas = XKUtils::replace(jsonFile, ".json", ".atlas");
    eng::Node* node = createJsonNodeByType(name, JsonNodeSkeleton, jsonFile, atlas.c_str(), false);
    auto* skeleton = xkCast<XKSkeletonAnimation>(node);
    if (!skeleton) return nullptr;
    // The skin is chosen before the animation starts, so the first pose already wears it.
    if (const char* skin = str(o, "Skin", nullptr); skin && *skin) skeleton->setSkin(skin);
    const char* animation = str(o, "Animation", "");
    // "AutoPlay" and "Loop" both count as true when missing, so naming an animation is enough to
    // have it run endlessly.
    if (flag(o, "AutoPlay", true) && *animation) skeleton->playAnimation(animation, flag(o, "Loop", true), 0);
    return node;
}

eng::Node* XKLayerJson2x::readJsonNodeOptionsScrollLayer(const skel::Json* o, const std::string& name, int kind) {
    // Scroll views keep their direction under another member name than lists and pages.
    const char* direction = str(o, kind == JsonNodeScroll ? "ScrollDirectionType" : "DirectionType", "");
    // Every value but "Vertical", and a missing one too, means horizontal.
    const bool horizontal = std::strcmp(direction, "Vertical") != 0;
    eng::Node* node = createJsonNodeByType(name, kind, nullptr, nullptr, horizontal);
    if (!node) return nullptr;
    node = readJsonNodeOptionsLayer(o, node);
    auto* scroll = xkCast<XKScrollLayer>(node);
    if (!scroll) return node;
    // Done after the layer options, which are what put the background into the protected node.
    if (scroll->hasProtectedNode()) scroll->lockLayerJsonBackground();
    scroll->setPageMode(kind == JsonNodePage);
    return node;
}

eng::Node* XKLayerJson2x::readJsonNodeOptionsParticle(const skel::Json* o, const std::string& name) {
    const char* file = parseJsonFilePath(member(o, "FileData"));
    // A particle node without a file, or whose file does not load, is left out with its children.
    eng::Node* node = file ? createJsonNodeByType(name, JsonNodeParticle, file, nullptr, false) : nullptr;
    auto* particle = xkCast<eng::ParticleSystemQuad>(node);
    if (!particle) return nullptr;
    // Replaces whatever blending the particle file set.
    particle->setBlendFunc(parseJsonBlendFunc(member(o, "BlendFunc")));
    return node;
}

eng::Node* XKLayerJson2x::readJsonNodeOptionsLayerJson(const skel::Json* o, eng::Node* node) {
    // The nested layout registers its nodes in itself, not in this layout. The general options of
    // the outer node run after this reader, so its name, position and scale replace those that the
    // nested root set.
    auto* nested = dynamic_cast<XKLayerJson2x*>(node);
    const char* file = parseJsonFilePath(member(o, "FileData"));
    // An unreadable nested file leaves the node in the tree, empty.
    if (nested && file) nested->initFromJsonFile(file);
    return node;
}

eng::Node* XKLayerJson2x::readJsonNodeOptionsTMXTiledMap(const skel::Json* o, const std::string& name) {
    const char* file = parseJsonFilePath(member(o, "FileData"));
    eng::Node* node = file ? createJsonNodeByType(name, JsonNodeTileMap, file, nullptr, false) : nullptr;
    return node;
}

// ---- 6. animation plays -------------------------------------------------------------------------

XKActionTimeline* XKLayerJson2x::startClone(bool stopOthers, eng::Node* target, const AnimationStartCallback& onStart,
                                            const char* onlyName, bool framesOnly) {
    // The layout's own timeline serves as a pattern: it is not run itself, and each play runs a
    // clone, so several plays can go on at once with their own progress.
    if (!m_actionTimeline) return nullptr;
    if (stopOthers) {
        stopAllAnimation();
        m_actionTimeline->stopAllNodeAction(this);
    }
    XKActionTimeline* clone = m_actionTimeline->clone();
    // stopAllAnimation finds running clones by this tag.
    clone->setTag(kTimelineActionTag);
    // Tracks are taken out before the clone runs, so the ones not wanted do not act on any node.
    if (onlyName) clone->removeOtherAnimationTimeline(onlyName, framesOnly);
    if (target) {
        clone->setAnimationTarget(target);
        target->runAction(clone);
    } else {
        runAction(clone);
    }
    // The callback runs while the clone is attached but before the caller has chosen the frame or
    // animation to play; what it sets up is in place for the first frame.
    if (onStart) onStart(clone);
    return clone;
}

XKActionTimeline* XKLayerJson2x::playAllAnimation(bool stopOthers, bool loop, eng::Node* target,
                                                  const AnimationStartCallback& onStart) {
    XKActionTimeline* clone = startClone(stopOthers, target, onStart, nullptr, false);
    if (clone) clone->gotoFrameAndPlay(0, loop);
    return clone;
}

XKActionTimeline* XKLayerJson2x::playAnimation(const char* name, bool stopOthers, bool loop, eng::Node* target,
                                               const AnimationStartCallback& onStart) {
    // No name means the whole timeline from frame 0, not an empty animation.
    if (!name || !*name) return playAllAnimation(stopOthers, loop, target, onStart);
    // The clone keeps all tracks; the name only picks the range to play. The "Only" variants also
    // remove the other tracks.
    XKActionTimeline* clone = startClone(stopOthers, target, onStart, nullptr, false);
    if (clone) clone->play(name, loop);
    return clone;
}

XKActionTimeline* XKLayerJson2x::playAnimationOnly(const char* name, bool stopOthers, bool loop, eng::Node* target,
                                                   const AnimationStartCallback& onStart) {
    return playAnimationFramesOnly(name, stopOthers, loop, target, onStart, false);
}

XKActionTimeline* XKLayerJson2x::playAnimationFramesOnly(const char* name, bool stopOthers, bool loop,
                                                         eng::Node* target, const AnimationStartCallback& onStart) {
    return playAnimationFramesOnly(name, stopOthers, loop, target, onStart, true);
}

XKActionTimeline* XKLayerJson2x::playAnimationFramesOnly(const char* name, bool stopOthers, bool loop,
                                                         eng::Node* target, const AnimationStartCallback& onStart,
                                                         bool framesOnly) {
    // A null name becomes an empty one, so startClone still filters the tracks. These variants do
    // not fall back to playing everything, as playAnimation does.
    const char* n = name ? name : "";
    XKActionTimeline* clone = startClone(stopOthers, target, onStart, n, framesOnly);
    if (clone) clone->play(n, loop);
    return clone;
}

XKActionTimeline* XKLayerJson2x::playAnimationRelative(eng::Node* target, const char* name, bool stopOthers, bool loop,
                                                       const AnimationStartCallback& onStart) {
    if (!target || !m_actionTimeline) return nullptr;
    // Stops every action of the target, not just timelines. Plays running on the layout go on,
    // unlike with startClone.
    if (stopOthers) target->stopAllActions();
    XKActionTimeline* clone = m_actionTimeline->clone();
    clone->setTag(kTimelineActionTag);
    // Without a name all tracks stay and the whole timeline is played from frame 0 below.
    if (name) clone->removeOtherAnimationTimeline(name, true);
    clone->setAnimationTarget(target);
    // Set before the clone runs, so that the first position it applies is already relative to the
    // target.
    clone->setPositionFrameRelative(target);
    target->runAction(clone);
    if (onStart) onStart(clone);
    if (name)
        clone->play(name, loop);
    else
        clone->gotoFrameAndPlay(0, loop);
    return clone;
}

// Reaches the clones that run on the layout itself. One given to another target runs on that node
// and has to be stopped there.
void XKLayerJson2x::stopAllAnimation() { stopAllActionsByTag(kTimelineActionTag); }

float XKLayerJson2x::getAnimationDuration(const char* name) {
    // A layout without a timeline answers 0, as there is nothing to wait for.
    return m_actionTimeline ? m_actionTimeline->getAnimationDuration(name) : 0.0f;
}

// ---- 7. resource scans --------------------------------------------------------------------------

void XKLayerJson2x::parseJsonPreloadRoot(PreloadJsonResourceInfo* record, const skel::Json* document) {
    // Static like the three scans below: they take only the document and the record, so resources
    // can be collected without building a layout.
    XKLayerJson2xPreloadScan::parseJsonPreloadRoot(record, document);
}
void XKLayerJson2x::parseJsonPreloadNode(const skel::Json* nodeObject, PreloadJsonResourceInfo* record) {
    XKLayerJson2xPreloadScan::parseJsonPreloadNode(nodeObject, record);
}
void XKLayerJson2x::parseJsonPreloadNodeFilePath(const skel::Json* nodeObject, const char* memberName,
                                                 PreloadJsonResourceInfo* record) {
    XKLayerJson2xPreloadScan::parseJsonPreloadNodeFilePath(nodeObject, memberName, record);
}
void XKLayerJson2x::parseJsonPreloadNodeAnimations(const skel::Json* timelines, PreloadJsonResourceInfo* record) {
    XKLayerJson2xPreloadScan::parseJsonPreloadNodeAnimations(timelines, record);
}
