/*
 * Reads the finished picture back from the renderer and encodes it as a PNG into an OutputFile.
 * captureFrame sizes its buffer from the renderer's output size, then reads ARGB8888 pixels into
 * it. writeCapture wraps that buffer in an SDL surface and hands the encoder a hand-built SDL
 * stream. That stream's only working operation appends to the file; size, seek and read report
 * failure, and close does nothing.
 */
#include "gfx/screenshot.h"

#include <SDL_image.h>

#include "core/error.h"
#include "gfx/window.h"
#include "platform/output_file.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "5E0B7C2A91F3D46";

// The encoder writes through a stream whose only operation is appending to the file.
size_t appendToFile(SDL_RWops* stream, const void* bytes, size_t size, size_t count) {
    auto* file = static_cast<platform::OutputFile*>(stream->hidden.unknown.data1);
    file->write(bytes, size * count);
    // Reporting zero objects on a file error makes the encoder fail. writeCapture then sees the
    // file's own error and leaves it to the caller.
    return file->error() == 0 ? count : 0;
}

Sint64 unsizedStream(SDL_RWops*) {
    return -1;
}
Sint64 unseekableStream(SDL_RWops*, Sint64, int) {
    return -1;
}
size_t unreadableStream(SDL_RWops*, void*, size_t, size_t) {
    return 0;
}
int keepFileOpen(SDL_RWops*) {
    return 0;
}

} // namespace

void captureFrame(FrameCapture& capture) {
    SDL_Renderer* renderer = graphicsState().renderer;
    if (SDL_GetRendererOutputSize(renderer, &capture.width, &capture.height) != 0)
        FATAL("%s", SDL_GetError());
    // The product is taken in size_t, so a large width times height is not computed in int.
    capture.pixels.resize(static_cast<size_t>(capture.width) * capture.height);
    // Four bytes per ARGB8888 pixel give a row pitch of width * 4, the same pitch writeCapture
    // gives its surface.
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, capture.pixels.data(),
                             capture.width * 4) != 0)
        FATAL("%s", SDL_GetError());
}

void writeCapture(const FrameCapture& capture, platform::OutputFile& file) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(capture.pixels.data()), capture.width, capture.height, 32,
        capture.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) FATAL("%s", SDL_GetError());
    SDL_RWops* stream = SDL_AllocRW();
    if (!stream) FATAL("%s", SDL_GetError());
    stream->type = SDL_RWOPS_UNKNOWN;
    stream->size = unsizedStream;
    stream->seek = unseekableStream;
    stream->read = unreadableStream;
    stream->write = appendToFile;
    // Closing does nothing, so the OutputFile stays open and belongs to the caller. SDL_FreeRW
    // releases only the stream structure.
    stream->close = keepFileOpen;
    stream->hidden.unknown.data1 = &file;
    // The final 0 tells the encoder not to close the stream itself; it is freed on the next line.
    int result = IMG_SavePNG_RW(surface, stream, 0);
    SDL_FreeRW(stream);
    SDL_FreeSurface(surface);
    // An encoding failure is fatal only when the file reports no error of its own.
    if (result != 0 && file.error() == 0)
        FATAL("Failed to write screenshot %s: %s", file.path().c_str(), SDL_GetError());
}

} // namespace qm
