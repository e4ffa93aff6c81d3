/*
 * Draws the fatal report over a dimmed copy of the last frame and keeps redrawing it until the
 * engine ends or restarts. runErrorScreen reads the last frame back from the renderer, loads the
 * font pictures from the content folder and wraps the report to the window's width. It then loops:
 * advance the shared frame counter, push scripted input, poll for ESCAPE or quit, redraw, capture
 * when a screenshot is wanted, and present. Leaving, or reaching closeAtFrame, goes through
 * endEngine, which writes the capture and exits with status 1 without unwinding. A settled edit
 * seen by the watcher hands over to watchRestart.
 */
#include "app/error_screen.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>

#include "app/app_state.h"
#include "app/frame_loop.h"
#include "app/input_script.h"
#include "app/watch.h"
#include "gfx/screenshot.h"
#include "gfx/window.h"
#include "platform/output_file.h"
#include "platform/platform.h"
#include "script/paths.h"

namespace qm {
namespace {

// A 6 by 10 cell scaled by 2 is 12 by 20 pixels on screen; lines are 2 scaled pixels apart, so
// each line takes 24 pixels.
constexpr int kGlyphWidth = 6; // the default font's cell
constexpr int kGlyphHeight = 10;
constexpr int kScale = 2;
constexpr int kMargin = 8;
// Black at 176 of 255 alpha over the frame, so roughly a third of the frame's brightness still
// shows.
constexpr uint8_t kDimAlpha = 176;
constexpr const char* kGlyphFolder = "common/fonts/default/";

// The default font's pictures by character; null where the picture is missing.
struct Glyphs {
    // Indexed by character code; only codes 33 to 126 are ever loaded, so space, control codes and
    // bytes 128 and up stay null.
    SDL_Texture* byCode[128]{};
    explicit Glyphs(SDL_Renderer* renderer) {
        // Each picture file is named by its three-digit decimal code, for example 65 gives
        // "065.png"; a file that fails to load leaves its slot null.
        for (int code = 33; code < 127; ++code) {
            char name[16];
            std::snprintf(name, sizeof name, "%03d.png", code);
            std::string path = contentDirectory() + kGlyphFolder + name;
            if (SDL_Surface* surface = IMG_Load(path.c_str())) {
                byCode[code] = SDL_CreateTextureFromSurface(renderer, surface);
                SDL_FreeSurface(surface);
            }
        }
    }
};

// The frame on the renderer's target, as a texture; null when it cannot be read.
SDL_Texture* lastFrame(SDL_Renderer* renderer) {
    // The read-back uses ARGB8888 with a pitch of 4 bytes per pixel to match the texture it fills;
    // any failed step gives null, and the screen is then drawn on plain black.
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0) return nullptr;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                             width * 4) != 0)
        return nullptr;
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STATIC, width, height);
    if (texture) SDL_UpdateTexture(texture, nullptr, pixels.data(), width * 4);
    return texture;
}

void drawText(SDL_Renderer* renderer, const Glyphs& glyphs, const std::vector<std::string>& lines) {
    // White is used only for the filled cells that stand in for characters with no picture.
    SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
    int y = kMargin;
    for (const std::string& line : lines) {
        int x = kMargin;
        // Reading bytes as unsigned keeps codes 128 and up from going negative; they index no
        // glyph and so draw as filled cells. Every character, space included, advances one
        // 12-pixel cell.
        for (unsigned char c : line) {
            SDL_Rect cell{x, y, kGlyphWidth * kScale, kGlyphHeight * kScale};
            SDL_Texture* glyph = c < 128 ? glyphs.byCode[c] : nullptr;
            if (glyph)
                SDL_RenderCopy(renderer, glyph, nullptr, &cell);
            else if (c != ' ')
                SDL_RenderFillRect(renderer, &cell);
            x += kGlyphWidth * kScale;
        }
        y += (kGlyphHeight + 2) * kScale;
    }
}

void drawScreen(SDL_Renderer* renderer, SDL_Texture* frame, const Glyphs& glyphs,
                const std::vector<std::string>& lines) {
    // The order matters: an opaque clear, then the frame copied without blending, then a blended
    // translucent black over the whole target, and the text last so it is not dimmed.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (frame) SDL_RenderCopy(renderer, frame, nullptr, nullptr);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, kDimAlpha);
    SDL_RenderFillRect(renderer, nullptr);
    drawText(renderer, glyphs, lines);
}

// The screenshot is written only when a path was given. _Exit runs no destructors or atexit
// handlers, so the state the fatal error left is never torn down; stdio is flushed first so
// printed output is not lost.
[[noreturn]] void endEngine(const WatchSession& session, const FrameCapture& capture) {
    if (!session.screenshot.empty()) {
        platform::OutputFile file;
        if (file.open(session.screenshot)) writeCapture(capture, file);
        file.close();
    }
    std::fflush(nullptr);
    std::_Exit(1);
}

// ESCAPE pressed, or the window closed.
bool leaveAsked() {
    SDL_Event event;
    bool leave = false;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) leave = true;
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) leave = true;
    }
    return leave;
}

} // namespace

// Worked example with columns 5: "ab cd ef" has its last space within 5 at index 2, so it gives
// "ab", then "cd ef". "abcdefg" with columns 3 has no space and gives "abc", "def", "g". A
// trailing newline adds no empty line, but "a\n\nb" keeps the empty middle line. An empty report
// gives no lines, and columns 0 is treated as 1.
std::vector<std::string> wrapReport(const std::string& report, size_t columns) {
    std::vector<std::string> lines;
    if (columns == 0) columns = 1;
    size_t start = 0;
    while (start <= report.size()) {
        size_t end = report.find('\n', start);
        if (end == std::string::npos) end = report.size();
        std::string line = report.substr(start, end - start);
        for (char& c : line)
            if (c == '\t') c = ' ';
        while (line.size() > columns) {
            size_t cut = line.rfind(' ', columns);
            // A space at index 0 cannot be a cut, since it would emit an empty line and loop; the
            // line is cut hard at columns instead.
            size_t next = cut == std::string::npos || cut == 0 ? columns : cut + 1;
            lines.push_back(line.substr(0, cut == std::string::npos || cut == 0 ? columns : cut));
            line.erase(0, next);
        }
        if (end < report.size() || !line.empty()) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

void runErrorScreen(const WatchSession& session, const std::string& report,
                    const std::string& game) {
    SDL_Renderer* renderer = graphicsState().renderer;
    if (!renderer) endEngine(session, FrameCapture{});
    SDL_Texture* frame = lastFrame(renderer);
    Glyphs glyphs(renderer);
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer, &width, &height);
    // For example, a width of 640 gives (640 - 16) / 12 = 52 columns.
    size_t columns = static_cast<size_t>((width - 2 * kMargin) / (kGlyphWidth * kScale));
    std::vector<std::string> lines = wrapReport(report, columns);
    AppState& app = appState();
    const LoopControl& control = *session.control;
    FrameCapture capture;
    for (;;) {
        // Uses the same counter as the frame loop, so scripted input and closeAtFrame keep
        // counting from where the game stopped.
        uint32_t frameNumber = ++app.frameCounter;
        if (control.script) inputScriptPush(*control.script, frameNumber);
        bool leave = leaveAsked();
        drawScreen(renderer, frame, glyphs, lines);
        // Captured before present, as the frame loop does, so the capture holds exactly what is
        // shown.
        if (!session.screenshot.empty()) captureFrame(capture);
        SDL_RenderPresent(renderer);
        if (leave || frameNumber == control.closeAtFrame) endEngine(session, capture);
        if (session.watcher) {
            int64_t now = platform::monotonicNanoseconds();
            session.watcher->collect(now);
            // Only a settled change restarts; an empty game name is passed as null.
            if (!session.watcher->takeSettled(now, kWatchSettleNs).empty())
                watchRestart(session, game.empty() ? nullptr : &game);
        }
        // Sleeps a full period without measuring the frame. A watcher forces pacing even when
        // unpaced, so the loop does not spin while waiting for edits.
        if (!control.unpaced || session.watcher) platform::sleepNanoseconds(kFramePeriodNs);
    }
}

} // namespace qm
