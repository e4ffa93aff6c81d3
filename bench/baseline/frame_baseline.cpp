// The frame benchmark's baseline: the bare SDL calls that draw the pictures the engine drew
// for a recorded run of the stress scene, with nothing of the engine in between.
//
// It reads the world trace of an untimed engine run (--trace; the format is described in
// src/world/world_trace.h): the window, the maps' layers and tiles, and per frame every
// screen's viewport and camera offset and every actor's texture and position. It opens the
// window the engine opens (same size, driver and renderer, same blend mode), loads every
// texture the way the engine does (IMG_Load, then SDL_CreateTextureFromSurface), and per
// frame polls events, clears, and for each screen sets the clip, fills the map's background
// and draws exactly the tiles and sprites that intersect the screen: layers of z >= 0 from
// high z to low, the actors in the engine's order, then the negative layers, each tile with
// its flips and turns. It then presents.
//
//   frame_baseline --trace FILE [--frame-times FILE] [--compare FRAME PNG]...
//
// --frame-times writes each frame's wall-clock and processor nanoseconds from the event
// poll through present, one frame per line, as the engine's --frame-times does. --compare checks
// that the picture of that frame (read back before presenting) equals the PNG byte for byte, and
// makes the exit status 1 when it does not.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kTilePixels = 16;

struct TextureInfo {
    int width = 0, height = 0; // game pixels
    std::string path;
    SDL_Texture* texture = nullptr;
};

struct Cell {
    int texture = -1; // none
    unsigned transform = 0;
};

struct Layer {
    int z = 0;
    double factor = 1.0;
    std::vector<Cell> cells; // width x height, row by row
};

struct MapData {
    int width = 0, height = 0; // in tiles, from the placements
    bool background = false;
    SDL_Color backgroundColor{0, 0, 0, 0};
    std::vector<Layer> layers; // z from high to low
};

struct Actor {
    int texture, x, y;
};

struct Screen {
    int left, top, right, bottom; // viewport, window pixels
    int cameraX, cameraY;
    std::string map;
};

struct Frame {
    unsigned number = 0;
    std::vector<Screen> screens;
    std::map<std::string, std::vector<Actor>> actors; // per map, in drawing order
};

struct Trace {
    int width = 0, height = 0, scale = 0; // window pixels, scale
    std::vector<TextureInfo> textures;
    std::map<std::string, MapData> maps;
    std::vector<Frame> frames;
};

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "frame_baseline: %s\n", message.c_str());
    std::exit(2);
}

struct Placement {
    std::string map;
    int texture, column, row, z;
    unsigned transform;
};

Layer& layerOf(MapData& map, int z) {
    for (Layer& layer : map.layers)
        if (layer.z == z) return layer;
    fail("a tile without a layer");
}

// Lays the placements out in per-layer cell arrays sized to the map's extent.
void buildLayers(Trace& trace, const std::vector<Placement>& placements) {
    for (const Placement& p : placements) {
        MapData& map = trace.maps[p.map];
        map.width = std::max(map.width, p.column + 1);
        map.height = std::max(map.height, p.row + 1);
    }
    for (auto& [name, map] : trace.maps) {
        std::sort(map.layers.begin(), map.layers.end(),
                  [](const Layer& a, const Layer& b) { return a.z > b.z; });
        for (Layer& layer : map.layers)
            layer.cells.assign(static_cast<size_t>(map.width) * map.height, Cell{});
    }
    for (const Placement& p : placements) {
        if (p.texture < 0) fail("animated tiles are not followed");
        const TextureInfo& t = trace.textures[static_cast<size_t>(p.texture)];
        if (t.width != kTilePixels || t.height != kTilePixels || p.column < 0 || p.row < 0)
            fail("only one-cell tiles on the map are drawn");
        MapData& map = trace.maps[p.map];
        Cell& cell = layerOf(map, p.z).cells[static_cast<size_t>(p.row) * map.width + p.column];
        if (cell.texture >= 0) fail("two tiles in one cell of a layer");
        cell = Cell{p.texture, p.transform};
    }
}

Trace readTrace(const char* path) {
    std::ifstream in(path);
    if (!in) fail(std::string("cannot read ") + path);
    Trace trace;
    std::vector<Placement> placements;
    std::string line, kind, name;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        words >> kind;
        if (kind == "frame") {
            trace.frames.emplace_back();
            words >> trace.frames.back().number;
        } else if (kind == "window") {
            words >> trace.width >> trace.height >> trace.scale;
        } else if (kind == "texture") {
            int id;
            TextureInfo t;
            words >> id >> t.width >> t.height >> t.path;
            if (id != static_cast<int>(trace.textures.size())) fail("textures out of order");
            trace.textures.push_back(t);
        } else if (kind == "map") {
            int present, r, g, b, a;
            words >> name >> present >> r >> g >> b >> a;
            MapData& map = trace.maps[name];
            map.background = present != 0;
            map.backgroundColor = SDL_Color{static_cast<Uint8>(r), static_cast<Uint8>(g),
                                            static_cast<Uint8>(b), static_cast<Uint8>(a)};
        } else if (kind == "layer") {
            std::string map;
            int z, parallax;
            words >> map >> name >> z >> parallax;
            trace.maps[map].layers.push_back(Layer{z, parallax / 100.0, {}});
        } else if (kind == "tile") {
            Placement p;
            words >> p.map >> p.texture >> p.column >> p.row >> p.z >> p.transform;
            placements.push_back(p);
        } else if (kind == "screen") {
            Screen s;
            int id, snap;
            words >> id >> s.left >> s.top >> s.right >> s.bottom >> s.cameraX >> s.cameraY >>
                snap >> s.map;
            if (snap) fail("cameras that snap to the scale grid are not drawn");
            trace.frames.back().screens.push_back(s);
        } else if (kind == "actor") {
            Actor a;
            words >> name >> a.texture >> a.x >> a.y;
            trace.frames.back().actors[name].push_back(a);
        }
        if (!words) fail("bad trace line: " + line);
    }
    buildLayers(trace, placements);
    return trace;
}

// ---------------------------------------------------------------------------------------
// Drawing

struct Painter {
    SDL_Renderer* renderer;
    const Trace& trace;
    SDL_Rect clip;
};

bool intersects(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

int floorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The tile with its flips and turns: quarter turns about a centre that keeps the turned
// picture's top-left corner where the unturned one has it.
void drawTile(Painter& p, const Cell& cell, const SDL_Rect& dest) {
    SDL_Texture* texture = p.trace.textures[static_cast<size_t>(cell.texture)].texture;
    if (cell.transform == 0) {
        SDL_RenderCopy(p.renderer, texture, nullptr, &dest);
        return;
    }
    SDL_RendererFlip flip = (cell.transform & 1)   ? SDL_FLIP_VERTICAL
                            : (cell.transform & 2) ? SDL_FLIP_HORIZONTAL
                                                   : SDL_FLIP_NONE;
    double angle = 0.0;
    SDL_Point centre{dest.w / 2, dest.h / 2};
    if (cell.transform & 4) {
        angle = 90.0;
        centre = SDL_Point{dest.h / 2, dest.h / 2};
    } else if (cell.transform & 8) {
        angle = 180.0;
    } else if (cell.transform & 16) {
        angle = 270.0;
        centre = SDL_Point{dest.w / 2, dest.w / 2};
    }
    SDL_RenderCopyEx(p.renderer, texture, nullptr, &dest, angle, &centre, flip);
}

void drawLayer(Painter& p, const MapData& map, const Layer& layer, const Screen& s) {
    const int cell = kTilePixels * p.trace.scale;
    const int offsetX = static_cast<int>(std::trunc(s.cameraX * layer.factor)) - s.left;
    const int offsetY = static_cast<int>(std::trunc(s.cameraY * layer.factor)) - s.top;
    const int x0 = std::max(0, floorDiv(p.clip.x + offsetX, cell));
    const int x1 = std::min(map.width - 1, floorDiv(p.clip.x + p.clip.w - 1 + offsetX, cell));
    const int y0 = std::max(0, floorDiv(p.clip.y + offsetY, cell));
    const int y1 = std::min(map.height - 1, floorDiv(p.clip.y + p.clip.h - 1 + offsetY, cell));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const Cell& c = layer.cells[static_cast<size_t>(y) * map.width + x];
            if (c.texture < 0) continue;
            drawTile(p, c, SDL_Rect{x * cell - offsetX, y * cell - offsetY, cell, cell});
        }
    }
}

void drawActors(Painter& p, const std::vector<Actor>& actors, const Screen& s) {
    const int scale = p.trace.scale;
    for (const Actor& a : actors) {
        const TextureInfo& t = p.trace.textures[static_cast<size_t>(a.texture)];
        SDL_Rect dest{a.x * scale - s.cameraX + s.left, a.y * scale - s.cameraY + s.top,
                      t.width * scale, t.height * scale};
        if (intersects(dest, p.clip)) SDL_RenderCopy(p.renderer, t.texture, nullptr, &dest);
    }
}

void drawScreen(Painter& p, const Frame& frame, const Screen& s) {
    SDL_Rect window{0, 0, p.trace.width, p.trace.height};
    SDL_Rect viewport{s.left, s.top, s.right - s.left, s.bottom - s.top};
    if (!SDL_IntersectRect(&window, &viewport, &p.clip)) return;
    SDL_RenderSetClipRect(p.renderer, &p.clip);
    const MapData& map = p.trace.maps.at(s.map);
    if (map.background) {
        const SDL_Color& c = map.backgroundColor;
        SDL_SetRenderDrawColor(p.renderer, c.r, c.g, c.b, c.a);
        SDL_RenderFillRect(p.renderer, &p.clip);
        SDL_SetRenderDrawColor(p.renderer, 0, 0, 0, 255);
    }
    for (const Layer& layer : map.layers)
        if (layer.z >= 0) drawLayer(p, map, layer, s);
    auto actors = frame.actors.find(s.map);
    if (actors != frame.actors.end()) drawActors(p, actors->second, s);
    for (const Layer& layer : map.layers)
        if (layer.z < 0) drawLayer(p, map, layer, s);
}

// ---------------------------------------------------------------------------------------
// Checking a frame against the engine's picture

bool samePicture(SDL_Renderer* renderer, const Trace& trace, const char* png, unsigned frame) {
    std::vector<uint32_t> mine(static_cast<size_t>(trace.width) * trace.height);
    SDL_RenderSetClipRect(renderer, nullptr);
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, mine.data(),
                             trace.width * 4) != 0)
        fail(SDL_GetError());
    SDL_Surface* loaded = IMG_Load(png);
    if (!loaded) fail(std::string("cannot read ") + png);
    SDL_Surface* theirs = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    size_t differing = 0;
    if (theirs->w != trace.width || theirs->h != trace.height) {
        differing = mine.size();
    } else {
        for (int y = 0; y < trace.height; ++y) {
            const auto* row =
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(theirs->pixels) +
                                                  static_cast<size_t>(y) * theirs->pitch);
            for (int x = 0; x < trace.width; ++x)
                differing += row[x] != mine[static_cast<size_t>(y) * trace.width + x];
        }
    }
    SDL_FreeSurface(theirs);
    if (differing == 0)
        std::printf("frame %u: identical to %s\n", frame, png);
    else
        std::printf("frame %u: %zu pixels differ from %s\n", frame, differing, png);
    return differing == 0;
}

struct Options {
    const char* trace = nullptr;
    const char* times = nullptr;
    std::map<unsigned, const char*> compare; // frame -> the engine's PNG
};

Options parseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--trace" && i + 1 < argc) {
            o.trace = argv[++i];
        } else if (arg == "--frame-times" && i + 1 < argc) {
            o.times = argv[++i];
        } else if (arg == "--compare" && i + 2 < argc) {
            unsigned frame = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
            o.compare[frame] = argv[i + 2];
            i += 2;
        } else {
            fail(
                "usage: frame_baseline --trace FILE [--frame-times FILE] [--compare FRAME PNG]...");
        }
    }
    if (!o.trace) fail("--trace is required");
    return o;
}

SDL_Renderer* openWindow(const Trace& trace, SDL_Window** window) {
    if (SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO) != 0) fail(SDL_GetError());
    if (!(IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG)) fail(SDL_GetError());
    *window = SDL_CreateWindow("Quillmere", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               trace.width, trace.height, SDL_WINDOW_SHOWN);
    if (!*window) fail(SDL_GetError());
    SDL_Renderer* renderer = SDL_CreateRenderer(*window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) renderer = SDL_CreateRenderer(*window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) fail(SDL_GetError());
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    return renderer;
}

void loadTextures(SDL_Renderer* renderer, Trace& trace) {
    for (TextureInfo& t : trace.textures) {
        SDL_Surface* surface = IMG_Load(t.path.c_str());
        if (!surface) fail(SDL_GetError());
        t.texture = SDL_CreateTextureFromSurface(renderer, surface);
        if (!t.texture) fail(SDL_GetError());
        SDL_FreeSurface(surface);
    }
}

} // namespace

int main(int argc, char** argv) {
    Options options = parseOptions(argc, argv);
    Trace trace = readTrace(options.trace);
    if (trace.width <= 0 || trace.scale <= 0) fail("the trace gives no window");
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = openWindow(trace, &window);
    loadTextures(renderer, trace);
    std::vector<std::pair<long long, long long>> times; // wall-clock and processor ns
    bool identical = true;
    for (const Frame& frame : trace.frames) {
        auto start = std::chrono::steady_clock::now();
        std::clock_t startCpu = std::clock();
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        SDL_RenderClear(renderer);
        Painter painter{renderer, trace, {}};
        for (const Screen& screen : frame.screens)
            drawScreen(painter, frame, screen);
        auto shot = options.compare.find(frame.number);
        if (shot != options.compare.end())
            identical = samePicture(renderer, trace, shot->second, frame.number) && identical;
        SDL_RenderPresent(renderer);
        long long wall = std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count();
        long long cpu =
            static_cast<long long>(std::clock() - startCpu) * (1000000000LL / CLOCKS_PER_SEC);
        times.emplace_back(wall, cpu);
    }
    if (options.times) {
        std::FILE* out = std::fopen(options.times, "w");
        if (!out) fail(std::string("cannot write ") + options.times);
        for (const auto& [wall, cpu] : times)
            std::fprintf(out, "%lld %lld\n", wall, cpu);
        std::fclose(out);
    }
    for (TextureInfo& t : trace.textures)
        SDL_DestroyTexture(t.texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    IMG_Quit();
    SDL_Quit();
    return identical ? 0 : 1;
}
