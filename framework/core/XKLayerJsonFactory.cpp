// The one way the game builds a screen from a layout file: the file is parsed once and handed to
// the reader of its generation (a top-level "widgetTree" marks the older one).
#include "framework/core/XKLayerJson.h"

#include "framework/core/XKLayerJson1x.h"
#include "framework/core/XKLayerJson2x.h"

#include "skeleton/Json.h"

XKLayerJson* XKLayerJson::create(const std::string& file) {
    std::unique_ptr<skel::JsonDocument> doc = readJsonFromFile(file);
    if (!doc) return nullptr;
    XKLayerJson* layout = nullptr;
    if (isJson1x(doc->root()))
        layout = new XKLayerJson1x();
    else
        layout = new XKLayerJson2x();
    if (layout->initFromJson(doc->root(), file)) {
        layout->autorelease();
    } else {
        delete layout;
        layout = nullptr;
    }
    disposeJson(doc);
    return layout;
}
