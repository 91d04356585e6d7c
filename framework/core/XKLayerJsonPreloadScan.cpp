/*
 * Walks a parsed layout tree and collects the files it refers to in one PreloadJsonResourceInfo,
 * the state every step here writes to. readJsonFromFile turns a file into a tree, isJson1x tells
 * the two generations apart, and the parseJsonPreloadRoot of that generation starts the walk. Both
 * node walks go depth first along the child and next links, handing the same record down. Images
 * are tested for existence before they are listed; nested layouts are listed by name and not
 * opened here.
 */
#include "framework/core/XKLayerJsonPreloadScan.h"

#include "framework/core/XKLayerJson.h"
#include "framework/core/XKLayerJsonPreload.h"
#include "framework/services/XKUtils.h"

#include "engine/io/FileUtils.h"
#include "skeleton/Json.h"

#include <cstring>

namespace {

// filePath reports an absent reference as an empty string, so the empty name is turned down here
// and callers can pass its result on unchecked.
bool exists(const std::string& file) { return !file.empty() && eng::FileUtils::getInstance()->isFileExist(file); }

// The "Path" of a file reference object; empty when the object or the path is missing.
std::string filePath(const skel::Json* node, const char* member) {
    const skel::Json* ref = node ? node->find(member) : nullptr;
    if (!ref) return std::string();
    if (ref->isString()) return ref->valueString; // a plain name
    // An object without "Path" falls back to the empty string, the same answer as for a missing
    // member.
    const char* path = ref->getString("Path", "");
    return path ? path : "";
}

void addImageIfExists(PreloadJsonResourceInfo* record, const std::string& file) {
    if (exists(file)) record->imageFiles.insert(file);
}

// The pair is recorded whatever parseAtlasFile returns, unlike in the generation 1 walk, which
// stores it after a successful parse.
void addSkeleton(PreloadJsonResourceInfo* record, const std::string& json, const std::string& atlas) {
    XKLayerJsonPreload::parseAtlasFile(atlas, record);
    record->skeletons.emplace(json, atlas); // the first atlas of a skeleton stays
}

// Kinds of generation-2 nodes, by "ctype" (0: none of these).
int kindOf(const char* ctype) {
    // Searched row by row with an exact, case-sensitive compare. Types scanned alike share a
    // number: panels, layers and single nodes are all 1. Kinds 4, 7, 8, 9, 11 and 13 have no case
    // in the scan, so such nodes add nothing themselves but their children are still walked.
    static const struct {
        const char* name;
        int kind;
    } table[] = {{"SpriteObjectData", 2},     {"ZPSpriteObjectData", 2},  {"ImageViewObjectData", 10},
                 {"PanelObjectData", 1},      {"LayerObjectData", 1},     {"SingleNodeObjectData", 1},
                 {"ZPSpineObjectData", 5},    {"ButtonObjectData", 3},    {"TextObjectData", 4},
                 {"TextBMFontObjectData", 6}, {"ListViewObjectData", 8},  {"ScrollViewObjectData", 7},
                 {"PageViewObjectData", 9},   {"ParticleObjectData", 11}, {"ProjectNodeObjectData", 12},
                 {"GameMapObjectData", 13}};
    if (!ctype) return 0;
    for (const auto& row : table)
        if (std::strcmp(row.name, ctype) == 0) return row.kind;
    return 0;
}

} // namespace

// ---- reading ----------------------------------------------------------------------------------------

std::string XKLayerJsonPreloadScan::readJsonFileData(const std::string& file) {
    std::string data = skel::JsonDocument::spareText();
    // Clearing on failure keeps text that was in the buffer before the read from being taken for
    // file content.
    if (file.empty() || !eng::FileUtils::getInstance()->readFile(file, data)) data.clear();
    return data;
}

std::unique_ptr<skel::JsonDocument> XKLayerJsonPreloadScan::readJsonFromFile(const std::string& file) {
    std::string data = readJsonFileData(file);
    // An empty text covers both a missing and an empty file, and neither reaches the parser.
    if (data.empty()) return nullptr;
    return skel::JsonDocument::parse(std::move(data));
}

bool XKLayerJsonPreloadScan::isJson1x(const skel::Json* root) { return root && root->find("widgetTree") != nullptr; }

// ---- generation 2 -----------------------------------------------------------------------------------

void XKLayerJson2xPreloadScan::parseJsonPreloadRoot(PreloadJsonResourceInfo* record, const skel::Json* root) {
    const skel::Json* outer = root ? root->find("Content") : nullptr;
    const skel::Json* scene = outer ? outer->find("Content") : nullptr;
    // Both "Content" levels must be there; a null root or a missing level ends the scan with the
    // record untouched.
    if (!scene) return;
    if (const skel::Json* objectData = scene->find("ObjectData")) parseJsonPreloadNode(objectData, record);
    // Timelines are scanned even when there is no "ObjectData", because their frames can name
    // textures that no node refers to.
    const skel::Json* animation = scene->find("Animation");
    if (const skel::Json* timelines = animation ? animation->find("Timelines") : nullptr)
        parseJsonPreloadNodeAnimations(timelines, record);
}

void XKLayerJson2xPreloadScan::parseJsonPreloadNode(const skel::Json* node, PreloadJsonResourceInfo* record,
                                                    int depth) {
    // The top node has depth 0, so depths 0 to kMaxNodeDepth - 1 are read. The limit also bounds
    // the recursion on deeply nested input.
    if (!node || !node->isObject() || depth >= XKLayerJson::kMaxNodeDepth) return;
    const int kind = kindOf(node->getString("ctype", nullptr));
    // Returning here leaves out the whole subtree and not just this node's own file. For other
    // kinds the two flags are not looked at.
    if ((kind == 2 || kind == 5) && (node->getBool("EditorOnly", false) || node->getBool("LayoutOnly", false))) return;
    switch (kind) {
    case 1:
    case 2:
    case 10:
        parseJsonPreloadNodeFilePath(node, "FileData", record);
        break;
    case 3:
        parseJsonPreloadNodeFilePath(node, "NormalFileData", record);
        parseJsonPreloadNodeFilePath(node, "PressedFileData", record);
        parseJsonPreloadNodeFilePath(node, "DisabledFileData", record);
        break;
    case 5: {
        const std::string json = filePath(node, "JsonFile");
        // The atlas is found by name alone: "ui/hero.json" is paired with "ui/hero.atlas".
        if (!json.empty()) addSkeleton(record, json, XKUtils::replace(json.c_str(), ".json", ".atlas"));
        break;
    }
    case 6: {
        const std::string font = filePath(node, "LabelBMFontFile_CNB");
        // "title.fnt" leads to a test for "title.png"; the font file itself is not opened to learn
        // its page image.
        if (!font.empty()) addImageIfExists(record, XKUtils::replace(font.c_str(), ".fnt", ".png"));
        break;
    }
    case 12: {
        const std::string nested = filePath(node, "FileData");
        if (!nested.empty()) record->jsonFiles.insert(nested);
        break;
    }
    default:
        break;
    }
    // Reached for every kind, 0 included, so a node of an unknown type does not hide the resources
    // of its descendants.
    if (const skel::Json* children = node->find("Children"))
        for (const skel::Json* child = children->child; child; child = child->next)
            parseJsonPreloadNode(child, record, depth + 1);
}

void XKLayerJson2xPreloadScan::parseJsonPreloadNodeFilePath(const skel::Json* node, const char* member,
                                                            PreloadJsonResourceInfo* record) {
    addImageIfExists(record, filePath(node, member));
}

void XKLayerJson2xPreloadScan::parseJsonPreloadNodeAnimations(const skel::Json* timelines,
                                                              PreloadJsonResourceInfo* record) {
    if (!timelines) return;
    for (const skel::Json* timeline = timelines->child; timeline; timeline = timeline->next) {
        const char* property = timeline->getString("Property", "");
        if (!property || std::strcmp(property, "FileData") != 0) continue;
        const skel::Json* frames = timeline->find("Frames");
        if (!frames) continue;
        // Each frame is tested on its own, so a missing texture is left out without ending the
        // timeline.
        for (const skel::Json* frame = frames->child; frame; frame = frame->next)
            addImageIfExists(record, filePath(frame, "TextureFile"));
    }
}

// ---- generation 1 -----------------------------------------------------------------------------------

void XKLayerJson1xPreloadScan::parseJsonPreloadRoot(PreloadJsonResourceInfo* info, const skel::Json* root) {
    if (!root) return;
    const skel::Json* textures = root->find("textures");
    const skel::Json* pngs = root->find("texturesPng");
    bool usesSheets = false;
    // Two "textures" with two "texturesPng" switch to sheet mode; two with one do not, and then
    // the images named by the nodes are listed instead.
    if (textures && pngs && textures->size >= 1 && textures->size == pngs->size) {
        usesSheets = true;
        // Sheet names are relative to the layout's folder. The join below adds no separator, so a
        // non-empty folder has to end in one. A record without a request passes an empty path.
        const std::string folder = XKUtils::getFilePath(info->request ? info->request->file : std::string());
        for (const skel::Json* png = pngs->child; png; png = png->next)
            if (png->isString()) addImageIfExists(info, folder + png->valueString);
    }
    parseJsonPreloadNode(root->find("widgetTree"), info, usesSheets);
}

void XKLayerJson1xPreloadScan::parseJsonPreloadNode(const skel::Json* node, PreloadJsonResourceInfo* info,
                                                    bool usesSheets, int depth) {
    if (!node || !node->isObject() || depth >= XKLayerJson::kMaxNodeDepth) return;
    const std::string kind = node->getString("classname", "");
    const skel::Json* options = node->find("options");
    if (options) {
        // In sheet mode the pictures come from the sheets already listed by the root scan, so node
        // file names are not looked up one by one.
        if (!usesSheets) {
            if (kind == "ImageView") {
                addImageIfExists(info, filePath(options, "fileNameData"));
            } else if (kind == "LabelBMFont") {
                const std::string font = filePath(options, "fileNameData");
                if (!font.empty()) addImageIfExists(info, XKUtils::replace(font.c_str(), ".fnt", ".png"));
            } else if (kind == "Button") {
                addImageIfExists(info, filePath(options, "normalData"));
                addImageIfExists(info, filePath(options, "pressedData"));
                addImageIfExists(info, filePath(options, "disabledData"));
            }
        }
        // Stands outside the sheet test because a skeleton brings its own atlas in either mode.
        if (kind == "ZPSpineView") {
            const skel::Json* custom = options->find("customProperty");
            // json and atlas below point into this document's tree, so it is declared outside the
            // if and lives until the pair has been stored.
            std::unique_ptr<skel::JsonDocument> doc;
            if (custom && custom->isString())
                doc = skel::JsonDocument::parse(custom->valueString, custom->stringLength);
            const skel::Json* props = doc ? doc->root() : nullptr;
            const char* json = props ? props->getString("JsonFile", nullptr) : nullptr;
            const char* atlas = props ? props->getString("AtlasFile", nullptr) : nullptr;
            // Both names are required, and the atlas is parsed first so that a failed one leaves
            // no pair behind. emplace keeps an entry already made for the same skeleton.
            if (json && atlas && XKLayerJsonPreload::parseAtlasFile(atlas, info)) info->skeletons.emplace(json, atlas);
        }
    }
    if (const skel::Json* children = node->find("children"))
        for (const skel::Json* child = children->child; child; child = child->next)
            parseJsonPreloadNode(child, info, usesSheets, depth + 1);
}
