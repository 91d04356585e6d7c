// Reading a TMX document (orthogonal maps) into plain data; the tile-map nodes are built from it.
//
// Accepted: layer data as XML <tile gid> elements, CSV, or base64 (uncompressed, zlib or gzip;
// 32-bit little-endian GIDs); tile sets inline or in an external TSX file; tile set images; map,
// layer, tile and group properties; layers inside <group> elements (their offsets, opacity and
// visibility folded into each layer). Object groups and image layers are skipped.
// Refused, with one log line naming the file and the reason: XML errors (a truncated file), a map
// that is not orthogonal or is infinite, sizes that are missing, zero, negative or beyond the
// limits below, layer sizes other than the map's, a wrong number of GIDs, bad CSV numbers, bad
// base64, damaged or unsupported compression, a tile set without an image or with one that does
// not load, or one smaller than a single tile, more tiles over all layers than kMaxDrawnTiles,
// groups or class properties nested deeper than kMaxNesting.
//
// File names inside the document (TSX and image sources) are taken relative to the folder of the
// document that names them and resolved through FileUtils; they come from the asset pack itself.
#pragma once

#include "engine/base/Math.h"
#include "engine/base/RefCounted.h"
#include "engine/base/Value.h"
#include "engine/tilemap/TMXTilesetInfo.h"

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

struct TMXLayerInfo {
    std::string name;
    int width = 0, height = 0;   // tiles
    std::vector<uint32_t> tiles; // raw GIDs (flags kept), row 0 at the top, width * height
    float opacity = 1;
    bool visible = true;
    Vec2 offset; // pixels, x right, y down
    ValueMap properties;
};

struct TMXMapInfo {
    static constexpr int kMaxSide = 1 << 16;    // tiles per side
    static constexpr int kMaxTiles = 1 << 24;   // tiles per layer
    static constexpr int kMaxTilePixels = 4096; // tile width or height
    // Tiles over all layers: drawing keeps two quads of every tile, so this bounds a map's memory.
    static constexpr int kMaxDrawnTiles = 1 << 20;
    // Groups inside groups, and class properties inside class properties.
    static constexpr int kMaxNesting = 64;

    int width = 0, height = 0; // tiles
    Size tileSize;             // pixels
    ValueMap properties;
    RefVector<TMXTilesetInfo> tilesets; // by ascending firstGid
    std::vector<TMXLayerInfo> layers;   // in document order (bottom first)
};

// `name` is used in log lines; `resourceDir` is the folder relative names start from ("" or
// ending with "/"). False, with a log line, for anything the header lists as refused.
bool readTMXMap(const std::string& xml, const std::string& name, const std::string& resourceDir, TMXMapInfo& out);

// The folder part of a file name, with its trailing "/"; "" when there is none.
std::string tmxFolderOf(const std::string& file);

} // namespace eng
