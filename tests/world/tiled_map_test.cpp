// Maps of the Tiled editor read by a MAP's TILED line: the files are written here in the
// editor's JSON, the map's canvas is drawn, and the pixels are worked out from the editor's
// rules (a cell's picture turned over its diagonal, then flipped horizontally, then
// vertically; a tile of picture 1, red 2, green 3).
#include "world/tiled_map.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "gfx/canvas_fixture.h"
#include "gfx/tileset.h"
#include "world/map_definition.h"

namespace qm::test {
namespace {

// Packs each group of up to three bytes into a 24-bit block, eight bits per byte, with absent
// bytes taken as zero. It then emits four 6-bit indices into the standard base64 alphabet. When
// only n bytes remain, the last 3 - n letters become '='; two leftover bytes, for example, give
// three letters and one '='.
std::string base64(const std::string& bytes) {
    static const char* kLetters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Clamps the final group, so the input need not be a multiple of three bytes.
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        uint32_t block = 0;
        for (std::size_t k = 0; k < 3; ++k)
            block = block << 8 | (k < n ? static_cast<uint8_t>(bytes[i + k]) : 0u);
        text += kLetters[block >> 18 & 63];
        text += kLetters[block >> 12 & 63];
        text += n > 1 ? kLetters[block >> 6 & 63] : '=';
        text += n > 2 ? kLetters[block & 63] : '=';
    }
    return text;
}

// Writes each gid as four bytes, lowest first, the byte order Tiled uses for base64 layer data.
// For example, gid 1 becomes 01 00 00 00.
std::string littleEndian(const std::vector<uint32_t>& gids) {
    std::string bytes;
    for (uint32_t gid : gids)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<char>(gid >> shift & 0xFF));
    return bytes;
}

// windowBits 15 makes a zlib stream, 31 a gzip one.
std::string deflated(const std::string& bytes, int windowBits) {
    // Compresses at level 9 in one deflate call with Z_FINISH. The buffer is deflateBound's size
    // plus 32 bytes of slack, and it is cut down to total_out afterwards.
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Joins gids into a JSON array; for example, {1,0,2} becomes [1,0,2].
std::string csv(const std::vector<uint32_t>& gids) {
    std::string text = "[";
    for (std::size_t i = 0; i < gids.size(); ++i)
        text += (i ? "," : "") + std::to_string(gids[i]);
    return text + "]";
}

// The members of a tile layer holding gids in the encoding named.
std::string layerData(const std::vector<uint32_t>& gids, const std::string& encoding) {
    // csv gives a plain data array. Every other encoding name gives little-endian bytes in base64,
    // and zlib and gzip first compress them and add a compression member. "base64" therefore means
    // uncompressed base64.
    if (encoding == "csv") return "\"data\":" + csv(gids);
    std::string bytes = littleEndian(gids);
    std::string compression;
    if (encoding == "zlib" || encoding == "gzip") {
        bytes = deflated(bytes, encoding == "zlib" ? 15 : 31);
        compression = ",\"compression\":\"" + encoding + "\"";
    }
    return "\"encoding\":\"base64\",\"data\":\"" + base64(bytes) + "\"" + compression;
}

// One tileset with firstgid 1, so gid = 1 + id: gid 1 is quad.png, gid 2 red.png, marked SOLID,
// and gid 3 green.png. Tile 2 animates, showing itself for 50 ms and then tile 1 for 20 ms.
constexpr const char* kTileset =
    "{\"firstgid\":1,\"name\":\"PICS\",\"tilewidth\":16,\"tileheight\":16,\"tiles\":["
    "{\"id\":0,\"image\":\"quad.png\",\"imagewidth\":16,\"imageheight\":16},"
    "{\"id\":1,\"image\":\"red.png\",\"imagewidth\":16,\"imageheight\":16,"
    "\"properties\":[{\"name\":\"solidity\",\"type\":\"string\",\"value\":\"SOLID\"}]},"
    "{\"id\":2,\"image\":\"green.png\",\"imagewidth\":16,\"imageheight\":16,"
    "\"animation\":[{\"tileid\":2,\"duration\":50},{\"tileid\":1,\"duration\":20}]}]}";

// The width and height are left as the placeholders W and H, which mapJson replaces with the map's
// size. extra goes in before the data member.
std::string tileLayer(const std::string& name, const std::string& data,
                      const std::string& extra = "") {
    return "{\"type\":\"tilelayer\",\"name\":\"" + name + "\",\"width\":W,\"height\":H" + extra +
           "," + data + "}";
}

// A map of width x height 16-pixel tiles with the layers given (W and H in them replaced).
std::string mapJson(int width, int height, const std::string& layers,
                    const std::string& extra = "") {
    // The map's own width and height are written as numbers, so the search below matches only the
    // layers' W and H placeholders. Each search restarts from the start of the text, which still
    // ends because a replaced placeholder no longer matches.
    std::string text = "{\"type\":\"map\",\"orientation\":\"orthogonal\",\"infinite\":false,"
                       "\"width\":" +
                       std::to_string(width) + ",\"height\":" + std::to_string(height) +
                       ",\"tilewidth\":16,\"tileheight\":16" + extra + ",\"tilesets\":[" +
                       kTileset + "],\"layers\":[" + layers + "]}";
    for (std::size_t at = text.find("\"width\":W"); at != std::string::npos;
         at = text.find("\"width\":W"))
        text.replace(at, 9, "\"width\":" + std::to_string(width));
    for (std::size_t at = text.find("\"height\":H"); at != std::string::npos;
         at = text.find("\"height\":H"))
        text.replace(at, 10, "\"height\":" + std::to_string(height));
    return text;
}

class TiledMapTest : public CanvasTest {
  protected:
    // Writes the file in binary mode into the fixture's folder, replacing any file of the same
    // name.
    void write(const char* name, const std::string& text) {
        std::ofstream(folderPath_ + "/" + name, std::ios::binary) << text;
    }
    // Reads a MAP whose TILED line names m.tmj, holding text; the message of a failure.
    std::optional<std::string> readMap(const std::string& text, const std::string& lines = "") {
        write("m.tmj", text);
        return read("MAP OBJECT\n[M]\n" + lines + "    TILED: m.tmj\n");
    }
    MapDefinition& map() { return definition<MapDefinition>("M"); }
    // Draws the map's canvas with the camera at the corner.
    void drawTiledMap() {
        // Frees the grid and canvas of an earlier draw first, so one test can draw several maps in
        // a row. It draws canvasCopy's result rather than map().canvas itself.
        if (grid_.built) mapGridDestroy(grid_);
        if (canvas_) canvasDestroy(canvas_);
        canvas_ = canvasCopy(*map().canvas);
        buildGrid(map().width, map().height);
        beginScreen(0, 0);
        drawMap();
    }
};

// The picture's quadrants after the editor's flips of a gid.
struct Quadrants {
    // q[row][column], with row 0 at the top.
    uint32_t q[2][2];
};

// Starts from red and green over blue and white and applies the flips in Tiled's order, each
// working on the previous result: the diagonal turn swaps rows and columns, h mirrors the columns,
// v mirrors the rows. For example, d and h together give red and blue over green and white after
// the turn, then blue and red over white and green.
Quadrants flipped(bool h, bool v, bool d) {
    Quadrants in{{{kRed, kGreen}, {kBlue, kWhite}}};
    Quadrants out = in;
    if (d)
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                out.q[r][c] = in.q[c][r];
    in = out;
    if (h)
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                out.q[r][c] = in.q[r][1 - c];
    in = out;
    if (v)
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                out.q[r][c] = in.q[1 - r][c];
    return out;
}

TEST_F(TiledMapTest, EveryLayerEncodingGivesTheSamePixels) {
    // A 3x2 layer: row 0 holds gids 1, 0, 2 and row 1 holds 2, 1, 0. Gid 0 is an empty cell that
    // stays black, gid 1 is the four-colour picture, and gid 2 is red throughout.
    const std::vector<uint32_t> gids = {1, 0, 2, 2, 1, 0};
    for (const char* encoding : {"csv", "base64", "zlib", "gzip"}) {
        SCOPED_TRACE(encoding);
        ASSERT_EQ(readMap(mapJson(3, 2, tileLayer("ground", layerData(gids, encoding)))),
                  std::nullopt);
        EXPECT_EQ(map().width, 3);
        EXPECT_EQ(map().height, 2);
        drawTiledMap();
        for (int cell = 0; cell < 6; ++cell) {
            // Cell 4, for example, gives x = 1 * kCell and y = 1 * kCell, the second column of row
            // 1.
            const int x = cell % 3 * kCell, y = cell / 3 * kCell;
            if (gids[static_cast<std::size_t>(cell)] == 1)
                expectQuadrants(x, y, kRed, kGreen, kBlue, kWhite);
            else if (gids[static_cast<std::size_t>(cell)] == 2)
                expectQuadrants(x, y, kRed, kRed, kRed, kRed);
            else
                expectQuadrants(x, y, kBlack, kBlack, kBlack, kBlack);
        }
    }
}

TEST_F(TiledMapTest, FlipBitsTurnThePictureAsTheEditorDoes) {
    std::vector<uint32_t> gids;
    // Puts flags in bits 29 to 31 of gid 1. Bit 31 is the horizontal flip (flags & 4), bit 30 the
    // vertical one (flags & 2) and bit 29 the diagonal one (flags & 1). Flags 5, for example, is
    // horizontal plus diagonal.
    for (uint32_t flags = 0; flags < 8; ++flags)
        gids.push_back(1u | flags << 29);
    ASSERT_EQ(readMap(mapJson(8, 1, tileLayer("ground", layerData(gids, "csv")))), std::nullopt);
    drawTiledMap();
    for (uint32_t flags = 0; flags < 8; ++flags) {
        SCOPED_TRACE(flags);
        const Quadrants q = flipped(flags & 4, flags & 2, flags & 1);
        expectQuadrants(static_cast<int>(flags) * kCell, 0, q.q[0][0], q.q[0][1], q.q[1][0],
                        q.q[1][1]);
    }
}

TEST_F(TiledMapTest, LayersTakeTheirZFromTheFirstObjectLayerAndTheirParallax) {
    const std::string one = layerData({1}, "csv");
    const std::string layers =
        tileLayer("back", one) + ",{\"type\":\"group\",\"name\":\"g\",\"parallaxx\":0.5," +
        "\"parallaxy\":0.5,\"layers\":[" +
        tileLayer("far", one, ",\"parallaxx\":0.9,\"parallaxy\":0.9") +
        "]},{\"type\":\"objectgroup\",\"name\":\"things\",\"objects\":[]}," +
        tileLayer("hidden", one, ",\"visible\":false") + "," + tileLayer("front", one);
    ASSERT_EQ(readMap(mapJson(1, 1, layers)), std::nullopt);
    // Tile layers before the first object layer count z down from 1, and those after it count down
    // from -1. far sits inside group g, so its parallax is 0.9 times the group's 0.5, which is
    // 0.45, stored as 45. The invisible layer gets no canvas layer.
    struct {
        const char* name;
        int32_t z;
        int32_t parallax;
    } const expected[] = {{"back", 1, 100}, {"far", 0, 45}, {"front", -1, 100}};
    for (const auto& e : expected) {
        const CanvasLayer* layer = findLayerByName(*map().canvas, e.name);
        ASSERT_NE(layer, nullptr) << e.name;
        EXPECT_EQ(layer->z, e.z) << e.name;
        EXPECT_EQ(layer->parallaxSpeed, e.parallax) << e.name;
    }
    EXPECT_EQ(findLayerByName(*map().canvas, "hidden"), nullptr);
}

TEST_F(TiledMapTest, TilesetsKeepSolidityAndAnimations) {
    // Gid 3 places tile id 2, the animated one, so the map's tileset must carry it; tiles are
    // found by the ids "1" and "2".
    ASSERT_EQ(readMap(mapJson(1, 1, tileLayer("ground", layerData({3}, "csv")))), std::nullopt);
    ASSERT_TRUE(map().canvas->tilesets);
    Tileset& pics = *map().canvas->tilesets->front();
    EXPECT_EQ(tilesetFind(pics, "1")->solidity, SOLIDITY_SOLID);
    // 50 ms are 3 updates, 20 ms 1 update (rounded).
    const Tile& animated = *tilesetFind(pics, "2");
    ASSERT_EQ(animated.kind, TILE_ANIMATED);
    // Five steps of tile 2's animation: 50 ms gives three updates of green and 20 ms one of red,
    // after which the cycle starts again on green. The still picture of tile 2 is looked up as
    // STILL_2.
    AnimationState state;
    std::vector<int32_t> frames;
    for (int i = 0; i < 5; ++i)
        frames.push_back(tileFrameQuery(animated, state, false).frame);
    const int32_t green = tilesetFind(pics, "STILL_2")->frame;
    const int32_t red = tilesetFind(pics, "1")->frame;
    EXPECT_EQ(frames, (std::vector<int32_t>{green, green, green, red, green}));
}

TEST_F(TiledMapTest, BadInputIsReportedWhereItIs) {
    const std::string ground = tileLayer("ground", layerData({1, 1}, "csv"));
    struct Case {
        const char* rule;
        std::string text;
        const char* message;
    };
    // Every report starts at t.txt,3, the TILED line, and then names the file, the layer and its
    // index, or the cell. The base64 data is ten characters long where a 2x1 layer needs more. The
    // tileset covers gids 1 to 3, so gid 9 in cell (1,0) fails. A 1025-wide map fails the 1024
    // limit, and parallaxx alone leaves parallaxy at a different value.
    const Case cases[] = {
        {"not JSON", "{\"width\": 3,\n  \"height\" 4}",
         "t.txt,3: M: m.tmj: line 2, column 12: Missing a colon after a name of object member.\n"},
        {"truncated base64",
         mapJson(2, 1, tileLayer("ground", "\"encoding\":\"base64\",\"data\":\"AQAAAAEAAA\"")),
         "t.txt,3: M: m.tmj: layer \"ground\" (0): base64 data is truncated\n"},
        {"a data length that is not width x height",
         mapJson(3, 1, tileLayer("ground", layerData({1, 1}, "csv"))),
         "t.txt,3: M: m.tmj: layer \"ground\" (0): data holds 2 cells, not 3\n"},
        {"a compressed length that is not width x height",
         mapJson(3, 1, tileLayer("ground", layerData({1, 1}, "zlib"))),
         "t.txt,3: M: m.tmj: layer \"ground\" (0): data holds 2 cells, not 3\n"},
        {"zstd",
         mapJson(2, 1,
                 tileLayer("ground", "\"encoding\":\"base64\",\"compression\":"
                                     "\"zstd\",\"data\":\"AAAA\"")),
         "t.txt,3: M: m.tmj: layer \"ground\" (0): zstd compression is not supported: save "
         "the map with zlib, gzip or no compression\n"},
        {"a gid beyond every tileset", mapJson(2, 1, tileLayer("ground", layerData({1, 9}, "csv"))),
         "t.txt,3: M: m.tmj: layer \"ground\" (0): cell (1,0): tile id 9 is beyond every "
         "tileset\n"},
        {"a map of 1025 x 1", mapJson(1025, 1, ""),
         "t.txt,3: M: m.tmj: Map dimensions too large (>1024)\n"},
        {"an infinite map", "{\"infinite\":true}",
         "t.txt,3: M: m.tmj: infinite maps are not read: turn Infinite off in the map's "
         "properties\n"},
        {"a hexagonal map", "{\"orientation\":\"hexagonal\"}",
         "t.txt,3: M: m.tmj: orientation \"hexagonal\" is not read: only orthogonal maps\n"},
        {"a negative width", "{\"width\":-4,\"height\":1,\"tilewidth\":16,\"tileheight\":16}",
         "t.txt,3: M: m.tmj: width -4 outside 1 to 1048576\n"},
        {"a huge tile size", "{\"width\":1,\"height\":1,\"tilewidth\":1e300,\"tileheight\":16}",
         "t.txt,3: M: m.tmj: tilewidth is not an integer\n"},
        {"parallax that differs by axis",
         mapJson(2, 1, tileLayer("ground", layerData({1, 1}, "csv"), ",\"parallaxx\":0.5")),
         "t.txt,3: M: m.tmj: layer \"ground\" (0): parallaxy differs from parallaxx: the engine "
         "scrolls a layer alike on both axes\n"},
        {"an XML tileset",
         "{\"width\":1,\"height\":1,\"tilewidth\":16,\"tileheight\":16,\"tilesets\":"
         "[{\"firstgid\":1,\"source\":\"t.tsx\"}]}",
         "t.txt,3: M: m.tmj: tileset 0: \"t.tsx\" is an XML tileset: export it as JSON (.tsj) "
         "from the editor\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(readMap(c.text), c.message);
    }
    // A missing tileset picture is the image loader's report, located at the tileset.
    std::optional<std::string> missing =
        readMap("{\"width\":1,\"height\":1,\"tilewidth\":16,\"tileheight\":16,\"tilesets\":"
                "[{\"firstgid\":1,\"name\":\"S\",\"image\":\"absent.png\",\"tilewidth\":16,"
                "\"tileheight\":16,\"tilecount\":1}],\"layers\":[]}");
    // The loader's own text follows the location, so only the prefix is compared: rfind at
    // position 0 returning 0 means the report starts with it.
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->rfind("t.txt,3: M: m.tmj: tileset \"S\": Couldn't open ", 0), 0u)
        << *missing;
    // An XML map, and TILED beside DIMENSIONS, at the later line.
    EXPECT_EQ(read("MAP OBJECT\n[M]\n    TILED: m.tmx\n"),
              "t.txt,3: M: m.tmx: XML maps are not read: export the map as JSON (.tmj) from "
              "the editor\n");
    EXPECT_EQ(readMap(mapJson(2, 1, ground), "    DIMENSIONS: (2x2)\n"),
              "t.txt,4: M: TILED excludes DIMENSIONS and CANVAS\n");
}

TEST_F(TiledMapTest, MapPropertiesFillWhatTheGroupLeaves) {
    const std::string ground = tileLayer("ground", layerData({1, 1}, "csv"));
    const std::string props =
        ",\"backgroundcolor\":\"#80102030\",\"properties\":[{\"name\":\"gravity\","
        "\"type\":\"int\",\"value\":25},{\"name\":\"cameraBounds\",\"type\":\"string\","
        "\"value\":\"((1,0),(,))\"}]";
    ASSERT_EQ(readMap(mapJson(2, 1, ground, props)), std::nullopt);
    EXPECT_EQ(map().gravity, 25);
    EXPECT_EQ(map().background.r, 0x10);
    EXPECT_EQ(map().background.a, 0x80);
    EXPECT_EQ(map().cameraBounds.x, 16);
    EXPECT_TRUE(map().cameraBounds.given);
    EXPECT_EQ(map().tiledFiles, (std::vector<std::string>{"m.tmj"}));
    EXPECT_EQ(readMap(mapJson(2, 1, ground, props), "    GRAVITY: 3\n"),
              "t.txt,4: M: Overwriting existing value\n");
}

} // namespace
} // namespace qm::test
