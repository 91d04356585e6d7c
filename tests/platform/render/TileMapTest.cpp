/*
 * Follows tile maps from TMX text to pixels: a map is built from the fixture file or from an XML
 * string, then queried through its getters or drawn and sampled with readPixel. Many of the broken
 * maps are the fixture's own text with a piece replaced, so the tests depend on its exact wording,
 * down to attribute order and spacing. A refused map must come back null and leave a log line, so
 * a LogCapture is set up before the load. Tests that draw more than once clear the screen in
 * between, because drawing does not erase the earlier picture.
 */
#include "support/GLFixture.h"
#include "support/TestEnv.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/tilemap/TMXTiledMap.h"

#include <string>
#include <vector>

using namespace eng;

namespace {

constexpr const char* kFixture = "test/tilemap/fixture_map.tmx";
// The flags are high bits of the 32-bit GID, so a flipped tile is written as tile | flags:
// 3221225475 in the fixture's CSV is 0xC0000003, tile 3 with H | V.
constexpr uint32_t H = TILE_FLIP_HORIZONTAL, V = TILE_FLIP_VERTICAL, D = TILE_FLIP_DIAGONAL;
// kNone is what a pixel reads when nothing was drawn on it since the last clear.
const Rgba8 kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255), kWhite(255, 255, 255, 255),
    kNone(0, 0, 0, 0);

class TileMapTest : public GLFixture {
  protected:
    // Visiting queues the node's commands and render() executes them. The statistics are reset
    // first so that getDrawnBatches() afterwards counts this draw alone. The screen is left as it
    // is; a caller drawing a second time calls clearScreen() before.
    void drawNode(Node* n) {
        Renderer& r = Renderer::instance();
        r.resetStats();
        n->visit(&r, Mat4::IDENTITY, 0);
        r.render();
    }
    static std::string fixtureText() { return FileUtils::getInstance()->getStringFromFile(kFixture); }
};

// Replaces the first occurrence only, so the pattern must be long enough to reach the intended
// place. A pattern that is not found fails the test: the text would come back unchanged, and a
// case would then be trying the good map. It uses EXPECT because gtest's ASSERT macros cannot be
// used in a function that returns a value.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

} // namespace

TEST_F(TileMapTest, FixtureMapReadsSizesLayersGidsFlagsAndProperties) {
    TMXTiledMap* map = TMXTiledMap::create(kFixture);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getMapSize(), Size(4, 3));
    EXPECT_EQ(map->getTileSize(), Size(32, 32));
    // 4 columns of 32 by 3 rows of 32.
    EXPECT_EQ(map->getContentSize(), Size(128, 96));
    ASSERT_EQ(map->getLayerCount(), 3u);
    ASSERT_EQ(map->getChildrenCount(), 3u);
    EXPECT_EQ(map->getLayer("ground"), map->getChildByName("ground"));
    EXPECT_EQ(map->getLayer("missing"), nullptr);

    // One layer per encoding: CSV, zlib and gzip base64. Row 0 is the top row.
    struct Cell {
        const char* layer;
        int col, row;
        // The GID is expected with its flip bits removed; these come back separately through the
        // out parameter.
        uint32_t gid, flags;
    } cells[] = {
        {"ground", 0, 0, 1, 0}, {"ground", 1, 0, 2, 0}, {"ground", 2, 0, 3, 0},     {"ground", 3, 0, 0, 0},
        {"ground", 0, 1, 1, H}, {"ground", 1, 1, 2, V}, {"ground", 2, 1, 3, D},     {"ground", 3, 1, 3, 0},
        {"ground", 0, 2, 0, 0}, {"ground", 2, 2, 1, 0}, {"ground", 3, 2, 3, H | V}, {"tree", 0, 0, 3, 0},
        {"tree", 1, 1, 2, 0},   {"tree", 3, 2, 1, V},   {"tree", 2, 2, 0, 0},       {"sky", 3, 0, 2, 0},
        {"sky", 0, 0, 0, 0},    {"sky", 3, 2, 0, 0},
    };
    for (const Cell& c : cells) {
        TMXLayer* layer = map->getLayer(c.layer);
        ASSERT_NE(layer, nullptr) << c.layer;
        // Starts at a value no cell expects, so a call that leaves the flags unwritten fails even
        // where 0 is expected.
        uint32_t flags = 123;
        EXPECT_EQ(layer->getTileGIDAt(Vec2(float(c.col), float(c.row)), &flags), c.gid)
            << c.layer << " " << c.col << "," << c.row;
        EXPECT_EQ(flags, c.flags) << c.layer << " " << c.col << "," << c.row;
    }

    // Map, layer and tile properties, typed as the file types them.
    EXPECT_EQ(map->getProperty("title").asString(), "fixture map");
    EXPECT_EQ(map->getProperty("level").getType(), Value::Type::INTEGER);
    EXPECT_EQ(map->getProperty("level").asInt(), 3);
    EXPECT_FLOAT_EQ(map->getProperty("speed").asFloat(), 1.5f);
    EXPECT_EQ(map->getProperty("hard"), Value(true));
    EXPECT_TRUE(map->getProperty("nothing").isNull());
    EXPECT_EQ(map->getLayer("ground")->getProperty("solid"), Value(true));
    // A tile without properties gives a null value, not an empty map.
    EXPECT_TRUE(map->getPropertiesForGID(1).isNull());
    EXPECT_EQ(map->getPropertiesForGID(2).asValueMap().at("kind").asString(), "corner");
    // From the external tile set; the flip flags do not change which tile it is.
    const Value lamp = map->getPropertiesForGID(3 | H);
    // Must hold before asValueMap() is used on the value below.
    ASSERT_EQ(lamp.getType(), Value::Type::MAP);
    EXPECT_EQ(lamp.asValueMap().at("kind").asString(), "lamp");
    EXPECT_EQ(lamp.asValueMap().at("power").asInt(), 5);

    // Tile sets: firstgid order, and the grid of the one with margin and spacing.
    ASSERT_EQ(map->getTilesets().size(), 3u);
    EXPECT_EQ(map->getTilesets().at(0)->name, "red");
    EXPECT_EQ(map->getTilesets().at(1)->name, "blue");
    // The green set starts at GID 4 and holds two tiles, 4 and 5, which makes 6 the first GID past
    // the end.
    TMXTilesetInfo* green = map->getTilesetForGID(5);
    ASSERT_NE(green, nullptr);
    EXPECT_EQ(green->columns, 2);
    EXPECT_EQ(green->tileCount, 2);
    // GID 5 is the second tile of the row: margin 2 + tile 32 + spacing 2 gives x = 36, and y is
    // the margin alone.
    EXPECT_EQ(green->getRectForGID(5), Rect(36, 2, 32, 32));
    EXPECT_EQ(map->getTilesetForGID(6), nullptr); // beyond the last set's tiles

    // Layer attributes become node state.
    TMXLayer* sky = map->getLayer("sky");
    EXPECT_FALSE(sky->isVisible());
    EXPECT_EQ(sky->getOpacity(), 128);
    EXPECT_EQ(sky->getPosition(), Vec2(8, -4)); // TMX offsets grow downwards
    // Node positions grow upwards while rows count downwards: row 0 of 3 has its lower edge at (3
    // - 1 - 0) * 32 = 64.
    EXPECT_EQ(map->getLayer("ground")->getPositionAt(Vec2(1, 0)), Vec2(32, 64));

    LogCapture log;
    // One column past the right edge, then one row above the top: both give the empty GID 0 and a
    // log line.
    EXPECT_EQ(map->getLayer("ground")->getTileGIDAt(Vec2(4, 0)), 0u);
    EXPECT_EQ(map->getLayer("ground")->getTileGIDAt(Vec2(0, -1)), 0u);
    EXPECT_TRUE(log.contains("outside"));
}

TEST_F(TileMapTest, LayerDrawsItsTilesOneCallPerTileset) {
    TMXTiledMap* map = TMXTiledMap::create(kFixture);
    ASSERT_NE(map, nullptr);
    // The sky layer is already hidden by the file, so with the tree hidden too only the ground is
    // drawn and counted.
    map->getLayer("tree")->setVisible(false);
    map->setPosition(100, 100);
    TMXLayer* ground = map->getLayer("ground");
    // 12 cells less the three with GID 0: (3, 0), (0, 2) and (1, 2).
    EXPECT_EQ(ground->getDrawnTileCount(), 9u);
    EXPECT_EQ(ground->getBatchCount(), 2u); // red and blue sets

    drawNode(map);
    EXPECT_EQ(Renderer::instance().getDrawnBatches(), 2u);
    // Cell (c, r) is centred at (100 + 32 c + 16, 100 + 32 (2 - r) + 16).
    auto at = [](int c, int r) { return readPixel(100 + 32 * c + 16, 100 + 32 * (2 - r) + 16); };
    EXPECT_EQ(at(0, 0), kRed);
    EXPECT_EQ(at(2, 0), kBlue);
    EXPECT_EQ(at(3, 0), kNone);
    EXPECT_EQ(at(1, 1), kRed);
    EXPECT_EQ(at(3, 2), kBlue);
    EXPECT_EQ(at(0, 2), kNone);

    // A changed tile shows at the next draw; a moved map draws where it is now.
    ground->setTileGID(3, Vec2(3, 0));
    // Removing a tile leaves its cell empty, so the background shows there again.
    ground->removeTileAt(Vec2(0, 0));
    clearScreen();
    drawNode(map);
    EXPECT_EQ(at(3, 0), kBlue);
    EXPECT_EQ(at(0, 0), kNone);
    map->setPosition(300, 100);
    clearScreen();
    drawNode(map);
    // Top row after the move: column 0 was removed above, column 2 is still blue, and the old
    // place of column 2 is empty.
    EXPECT_EQ(readPixel(300 + 16, 100 + 64 + 16), kNone);
    EXPECT_EQ(readPixel(300 + 64 + 16, 100 + 64 + 16), kBlue);
    EXPECT_EQ(readPixel(100 + 64 + 16, 100 + 64 + 16), kNone);

    // A fade recolours the tiles (premultiplied images: the colour scales with the opacity).
    ground->setOpacity(128);
    clearScreen();
    drawNode(map);
    EXPECT_TRUE(colorNear(readPixel(300 + 64 + 16, 100 + 64 + 16), Rgba8(0, 0, 128, 128), 1));
}

TEST_F(TileMapTest, FlipFlagsTurnTheTileImage) {
    // A 2 x 2 tile set image: red, green on top; blue, white below.
    const std::string dir = testenv::sandbox() + "flips/";
    ASSERT_TRUE(FileUtils::createDirectory(dir));
    // Four different colours make each flip and turn give its own arrangement of corners.
    const uint8_t px[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    Image* img = Image::create();
    ASSERT_TRUE(img->initWithRawData(px, sizeof px, 2, 2, PixelFormat::RGBA8888, true));
    // The image must be on disk before the map is created, since the tile set names it relative to
    // the directory passed to createWithXML.
    ASSERT_TRUE(img->saveToFile(dir + "quad.png"));

    struct Case {
        const char* what;
        uint32_t flags;
        // Expected colours of the four corners as seen on screen. The diagonal flip swaps top
        // right with bottom left and comes before the other flips. For D | H, red green / blue
        // white first becomes red blue / green white, then mirrored blue red / white green; the
        // other order would give green white / red blue.
        Rgba8 tl, tr, bl, br;
    } cases[] = {
        {"none", 0, kRed, kGreen, kBlue, kWhite},
        {"horizontal", H, kGreen, kRed, kWhite, kBlue},
        {"vertical", V, kBlue, kWhite, kRed, kGreen},
        {"diagonal", D, kRed, kBlue, kGreen, kWhite},
        {"turned clockwise (diagonal + horizontal)", D | H, kBlue, kRed, kWhite, kGreen},
        {"half turn", H | V, kWhite, kBlue, kGreen, kRed},
    };
    std::string csv;
    // One cell per case, all showing tile 1 with different flags. The map and layer widths below
    // are fixed at 6, so a new case needs both raised as well.
    for (const Case& c : cases)
        csv += (csv.empty() ? "" : ",") + std::to_string(1u | c.flags);
    const std::string tmx = "<map orientation='orthogonal' width='6' height='1' tilewidth='2' tileheight='2'>"
                            "<tileset firstgid='1' tilewidth='2' tileheight='2'><image source='quad.png'/></tileset>"
                            "<layer name='l' width='6' height='1'><data encoding='csv'>" +
                            csv + "</data></layer></map>";
    TMXTiledMap* map = TMXTiledMap::createWithXML(tmx, dir);
    ASSERT_NE(map, nullptr);
    // Nearest sampling keeps each enlarged texel one flat colour; linear filtering would blend
    // neighbouring texels.
    map->getTilesets().at(0)->getTexture()->setAliasTexParameters();
    map->setScale(40); // each texel 40 x 40 pixels, each tile 80 x 80
    map->setPosition(100, 100);
    drawNode(map);
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        const int x = 100 + int(i) * 80;
        // readPixel counts y from the bottom: the tile covers 100 to 180, so 160 is the middle of
        // its upper texels and 120 of its lower ones. Likewise x + 20 and x + 60 are the middles
        // of the left and right texels.
        EXPECT_EQ(readPixel(x + 20, 160), c.tl) << c.what;
        EXPECT_EQ(readPixel(x + 60, 160), c.tr) << c.what;
        EXPECT_EQ(readPixel(x + 20, 120), c.bl) << c.what;
        EXPECT_EQ(readPixel(x + 60, 120), c.br) << c.what;
    }
}

TEST_F(TileMapTest, BadMapsGiveNullAndALogLine) {
    const std::string good = fixtureText();
    ASSERT_FALSE(good.empty());
    // The unedited text has to load from this directory, or the nulls below would prove nothing
    // about the edits.
    ASSERT_NE(TMXTiledMap::createWithXML(good, "test/tilemap"), nullptr);
    // Has to match the layer data in the fixture character for character, because the cases below
    // search for it.
    const std::string zlibData = "eNpjZsAETAzYASMDgwMAATwARw==";
    std::string damagedZlib = zlibData;
    // Swaps one base64 letter for another valid one, so the text still decodes and the error is
    // left for the zlib stage to find.
    damagedZlib[12] = damagedZlib[12] == 'A' ? 'B' : 'A';

    // Each case aims at one stage of loading. The "*" is outside the base64 alphabet, whereas the
    // cut to 16 characters keeps whole groups of four, so there only the zlib stream is short.
    // 65536 x 65536 is 2^32 cells, a product that wraps to 0 in 32 bits, and 4294967296 is the
    // first number a 32-bit GID cannot hold.
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"truncated in the middle", good.substr(0, good.size() / 2)},
        {"truncated inside the zlib data", good.substr(0, good.find(zlibData) + 10)},
        {"empty", ""},
        {"not a map", "<tileset/>"},
        {"bad base64", replaced(good, zlibData, "*" + zlibData.substr(1))},
        {"damaged zlib stream", replaced(good, zlibData, damagedZlib)},
        {"gzip bytes read as plain base64", replaced(good, "compression=\"gzip\"", "")},
        {"unsupported compression", replaced(good, "compression=\"zlib\"", "compression=\"zstd\"")},
        {"layer wider than the map", replaced(good, "name=\"tree\" width=\"4\"", "name=\"tree\" width=\"5\"")},
        {"map wider than its layers",
         replaced(good, "width=\"4\" height=\"3\" tilewidth", "width=\"5\" height=\"3\" tilewidth")},
        {"zero map width", replaced(good, "width=\"4\" height=\"3\" tilewidth", "width=\"0\" height=\"3\" tilewidth")},
        {"negative map height",
         replaced(good, "width=\"4\" height=\"3\" tilewidth", "width=\"4\" height=\"-3\" tilewidth")},
        {"huge map",
         replaced(good, "width=\"4\" height=\"3\" tilewidth", "width=\"65536\" height=\"65536\" tilewidth")},
        {"size not a number",
         replaced(good, "width=\"4\" height=\"3\" tilewidth", "width=\"4x\" height=\"3\" tilewidth")},
        {"zero map tile size",
         replaced(good, "tilewidth=\"32\" tileheight=\"32\" infinite", "tilewidth=\"0\" tileheight=\"32\" infinite")},
        {"CSV with a GID missing", replaced(good, "0,0,1,3221225475", "0,0,1")},
        {"CSV with a GID too many", replaced(good, "0,0,1,3221225475", "0,0,1,3221225475,1")},
        {"CSV with a letter", replaced(good, "1,2,3,0,", "1,2,x,0,")},
        {"CSV GID beyond 32 bits", replaced(good, "0,0,1,3221225475", "0,0,1,4294967296")},
        {"layer without data",
         replaced(replaced(good, "<data encoding=\"csv\">", "<other>"), "</data>\n </layer>\n <layer id=\"2\"",
                  "</other>\n </layer>\n <layer id=\"2\"")},
        {"zlib stream cut short", replaced(good, zlibData, zlibData.substr(0, 16))},
        {"missing tile set image", replaced(good, "tiles_red_64x32.png", "no_such_tiles.png")},
        {"tile set without image",
         replaced(good, "<image source=\"tiles_red_64x32.png\" width=\"64\" height=\"32\"/>", "")},
        {"missing external tile set", replaced(good, "blue.tsx", "no_such_set.tsx")},
        {"image smaller than a tile",
         replaced(good, "name=\"green\" tilewidth=\"32\"", "name=\"green\" tilewidth=\"100\"")},
        {"tile set without firstgid", replaced(good, "firstgid=\"4\"", "")},
        {"isometric", replaced(good, "orthogonal", "isometric")},
        {"infinite", replaced(good, "infinite=\"0\"", "infinite=\"1\"")},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so that a line logged by an earlier one cannot satisfy the
        // check.
        LogCapture log;
        EXPECT_EQ(TMXTiledMap::createWithXML(c.text, "test/tilemap"), nullptr) << c.what;
        EXPECT_TRUE(log.contains("TMX")) << c.what;
    }
    LogCapture log;
    EXPECT_EQ(TMXTiledMap::create("test/tilemap/no_such_map.tmx"), nullptr);
    EXPECT_TRUE(log.contains("no_such_map.tmx"));
}

TEST_F(TileMapTest, ColourKeyOfATileSetDrawsTransparent) {
    // Adds a transparent colour to the red set's image only; the blue set is the control.
    const std::string keyed = replaced(fixtureText(), "<image source=\"tiles_red_64x32.png\"",
                                       "<image source=\"tiles_red_64x32.png\" trans=\"ff0000\"");
    TMXTiledMap* map = TMXTiledMap::createWithXML(keyed, "test/tilemap");
    ASSERT_NE(map, nullptr);
    map->getLayer("tree")->setVisible(false);
    map->setPosition(100, 100);
    drawNode(map);
    auto at = [](int c, int r) { return readPixel(100 + 32 * c + 16, 100 + 32 * (2 - r) + 16); };
    EXPECT_EQ(at(0, 0), kNone) << "the red tiles are all key colour";
    EXPECT_EQ(at(2, 0), kBlue) << "other sets keep their pixels";
    // The plain image stays as it was for maps without the key.
    TMXTiledMap* plain = TMXTiledMap::create(kFixture);
    ASSERT_NE(plain, nullptr);
    plain->getLayer("tree")->setVisible(false);
    plain->setPosition(100, 100);
    // Needed so that the red read below can only come from the map without the key.
    clearScreen();
    drawNode(plain);
    EXPECT_EQ(at(0, 0), kRed);
}

// Files within the size limits that would still exhaust the stack or the memory when read or drawn.
TEST_F(TileMapTest, DeepNestingAndMapsTooCostlyToDrawAreRefused) {
    const std::string good = fixtureText();
    ASSERT_FALSE(good.empty());
    std::string groups, classes;
    for (int i = 0; i < 5000; ++i) {
        // Wraps the previous text in one more element each time, which gives 5000 levels of
        // nesting rather than 5000 siblings.
        groups = "<group>" + groups + "</group>";
        classes = "<property name=\"p\" type=\"class\"><properties>" + classes + "</properties></property>";
    }
    // The search for '>' starts at the map tag, because an XML declaration before it would have a
    // '>' of its own. The properties are inserted right behind the tag, as the map's first child.
    const size_t mapTagEnd = good.find('>', good.find("<map ")) + 1;
    const std::string deepGroups = replaced(good, "</map>", groups + "</map>");
    const std::string deepClasses =
        good.substr(0, mapTagEnd) + "<properties>" + classes + "</properties>" + good.substr(mapTagEnd);
    // Two layers of 1024 x 1024 tiles: each within the per-layer limit, together too many to draw.
    std::string csv;
    // The text needs 2 * 1024 * 1024 - 1 characters: one digit per cell and a comma before all but
    // the first.
    csv.reserve(2 * 1024 * 1024);
    for (int i = 0; i < 1024 * 1024; ++i)
        csv += i ? ",0" : "0";
    // The map has no tile set and all its GIDs are 0, so its size is what is left to refuse: 2 *
    // 1048576 = 2097152 cells over both layers.
    std::string big = "<map version=\"1.10\" orientation=\"orthogonal\" width=\"1024\" height=\"1024\" "
                      "tilewidth=\"32\" tileheight=\"32\">";
    for (int layer = 1; layer <= 2; ++layer)
        big +=
            "<layer id=\"" + std::to_string(layer) + "\" name=\"l\"><data encoding=\"csv\">" + csv + "</data></layer>";
    big += "</map>";
    for (const auto& c : {std::make_pair("groups", deepGroups), std::make_pair("class properties", deepClasses),
                          std::make_pair("tiles over all layers", big)}) {
        LogCapture log;
        EXPECT_EQ(TMXTiledMap::createWithXML(c.second, "test/tilemap"), nullptr) << c.first;
        EXPECT_TRUE(log.contains("TMX")) << c.first;
    }
}
