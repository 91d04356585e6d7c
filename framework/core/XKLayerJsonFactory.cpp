// The one way the game builds a screen from a layout file: the file is parsed once and handed to
// the reader of its generation (a top-level "widgetTree" marks the older one).
#include "framework/core/XKLayerJson.h"

#include "framework/core/XKLayerJson1x.h"
#include "framework/core/XKLayerJson2x.h"

#include "engine/base/CreateAutoreleased.h"
#include "skeleton/Json.h"

XKLayerJson* XKLayerJson::create(const std::string& file) {
    std::unique_ptr<skel::JsonDocument> doc = readJsonFromFile(file);
    if (!doc) return nullptr;
    XKLayerJson* made = isJson1x(doc->root()) ? static_cast<XKLayerJson*>(new XKLayerJson1x()) : new XKLayerJson2x();
    XKLayerJson* layout =
        eng::autoreleaseWhenReady(made, [&](XKLayerJson* l) { return l->initFromJson(doc->root(), file); });
    disposeJson(doc);
    return layout;
}
