// The resource scans of the layout preloader: what a layout file of either editor generation
// needs (images, skeletons with their atlases, nested layouts), listed without building a node.
// They read files through the engine's thread-safe file access only and write only the result
// record they are given, so the preloader's workers run them. Existence tests go through the
// engine's search paths.
//
// Generation 2 ("Content" -> "Content" -> "ObjectData", nodes with "ctype"):
//   - sprite (2) and skeleton (5) nodes with "EditorOnly" or "LayoutOnly" true are skipped with
//     their children;
//   - layer (1), sprite (2) and image view (10): "FileData"; button (3): "NormalFileData",
//     "PressedFileData", "DisabledFileData"; bitmap text (6): "LabelBMFontFile_CNB" with its first
//     ".fnt" made ".png" — each listed when the file exists;
//   - skeleton (5): "JsonFile" (a name, or a file object with "Path") with the atlas of the same
//     name (first ".json" made ".atlas"): the atlas's page images are listed and the pair goes into
//     the skeleton map (the first atlas of a skeleton stays);
//   - nested layout (12): a non-empty "FileData" path goes into the nested set (not tested);
//   - timelines of "Animation" -> "Timelines" whose "Property" is "FileData": every frame's
//     "TextureFile" -> "Path" that exists.
// Generation 1 ("widgetTree", nodes with "classname" and "options"):
//   - "textures" with as many "texturesPng" (at least one): sprite-sheet mode, the sheet images
//     (layout folder + name) that exist are listed;
//   - without sheets: ImageView "fileNameData", LabelBMFont "fileNameData" (".fnt" -> ".png"),
//     Button "normalData", "pressedData", "disabledData" paths that exist;
//   - always: ZPSpineView whose "customProperty" (JSON text) names "JsonFile" and "AtlasFile".
// File reference objects carry their name in "Path" / "path" (member names ignore case).
#pragma once

#include <memory>
#include <string>

namespace skel {
struct Json;
class JsonDocument;
} // namespace skel

struct PreloadJsonResourceInfo;

// Reading layout files (any thread).
struct XKLayerJsonPreloadScan {
    // The whole file through the search paths; empty when it is missing.
    static std::string readJsonFileData(const std::string& file);
    // Null for a missing, empty or invalid file.
    static std::unique_ptr<skel::JsonDocument> readJsonFromFile(const std::string& file);
    // The top-level object has "widgetTree".
    static bool isJson1x(const skel::Json* root);
};

struct XKLayerJson2xPreloadScan {
    static void parseJsonPreloadRoot(PreloadJsonResourceInfo* record, const skel::Json* root);
    // Levels beyond the layouts' node depth limit are not scanned (such a layout is refused).
    static void parseJsonPreloadNode(const skel::Json* node, PreloadJsonResourceInfo* record, int depth = 0);
    static void parseJsonPreloadNodeFilePath(const skel::Json* node, const char* member,
                                             PreloadJsonResourceInfo* record);
    static void parseJsonPreloadNodeAnimations(const skel::Json* timelines, PreloadJsonResourceInfo* record);
};

struct XKLayerJson1xPreloadScan {
    static void parseJsonPreloadRoot(PreloadJsonResourceInfo* info, const skel::Json* root);
    static void parseJsonPreloadNode(const skel::Json* node, PreloadJsonResourceInfo* info, bool usesSheets,
                                     int depth = 0);
};
