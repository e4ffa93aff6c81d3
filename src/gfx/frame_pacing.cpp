#include "gfx/frame_pacing.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace qm {
namespace {

// The few GL names the pacer calls, declared here so no GL header is needed.
using GlSync = struct GlSyncObject*;
using GlEnum = unsigned int;
using FenceSyncFn = GlSync (*)(GlEnum condition, unsigned int flags);
using ClientWaitSyncFn = GlEnum (*)(GlSync sync, unsigned int flags, uint64_t timeout);
using DeleteSyncFn = void (*)(GlSync sync);
using GetStringFn = const unsigned char* (*)(GlEnum name);

constexpr GlEnum kSyncGpuCommandsComplete = 0x9117;
constexpr unsigned int kSyncFlushCommandsBit = 0x1;
constexpr GlEnum kGlVersion = 0x1F02;
// A frame the driver has not finished after this long is not waited for any longer: the
// engine goes on rather than hang on a lost device.
constexpr uint64_t kWaitLimitNs = 250'000'000;
// How many presented frames the driver may still be drawing when the engine goes on.
constexpr int kFramesInFlight = 2;

// Sync objects are core from desktop GL 3.2 and GL ES 3.0, and an extension before.
bool versionHasSync(const char* version) {
    int major = 0, minor = 0;
    if (std::strncmp(version, "OpenGL ES ", 10) == 0) {
        if (std::sscanf(version + 10, "%d.%d", &major, &minor) != 2) return false;
        return major >= 3;
    }
    if (std::sscanf(version, "%d.%d", &major, &minor) != 2) return false;
    return major > 3 || (major == 3 && minor >= 2);
}

bool usesGl(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return false;
    return std::strncmp(info.name, "opengl", 6) == 0;
}

} // namespace

struct FramePacer {
    FenceSyncFn fenceSync = nullptr;
    ClientWaitSyncFn clientWaitSync = nullptr;
    DeleteSyncFn deleteSync = nullptr;
    GlSync fences[kFramesInFlight] = {}; // after each of the last presented frames
    int next = 0;                        // the slot of the oldest fence, reused next
};

FramePacer* framePacerCreate(SDL_Renderer* renderer) {
    if (!renderer || !usesGl(renderer) || !SDL_GL_GetCurrentContext()) return nullptr;
    auto getString = reinterpret_cast<GetStringFn>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* version = getString ? getString(kGlVersion) : nullptr;
    bool sync = (version && versionHasSync(reinterpret_cast<const char*>(version))) ||
                SDL_GL_ExtensionSupported("GL_ARB_sync");
    if (!sync) return nullptr;
    auto* pacer = new FramePacer;
    pacer->fenceSync = reinterpret_cast<FenceSyncFn>(SDL_GL_GetProcAddress("glFenceSync"));
    pacer->clientWaitSync =
        reinterpret_cast<ClientWaitSyncFn>(SDL_GL_GetProcAddress("glClientWaitSync"));
    pacer->deleteSync = reinterpret_cast<DeleteSyncFn>(SDL_GL_GetProcAddress("glDeleteSync"));
    if (!pacer->fenceSync || !pacer->clientWaitSync || !pacer->deleteSync) {
        delete pacer;
        return nullptr;
    }
    return pacer;
}

void framePacerDestroy(FramePacer* pacer) {
    if (!pacer) return;
    for (GlSync fence : pacer->fences)
        if (fence) pacer->deleteSync(fence);
    delete pacer;
}

bool framePacerActive(const FramePacer* pacer) {
    return pacer != nullptr;
}

void presentFrame(SDL_Renderer* renderer, FramePacer* pacer) {
    SDL_RenderPresent(renderer);
    if (!pacer) return;
    // The renderer's context is current after its present.
    GlSync& oldest = pacer->fences[pacer->next];
    if (oldest) {
        pacer->clientWaitSync(oldest, kSyncFlushCommandsBit, kWaitLimitNs);
        pacer->deleteSync(oldest);
    }
    oldest = pacer->fenceSync(kSyncGpuCommandsComplete, 0);
    pacer->next = (pacer->next + 1) % kFramesInFlight;
}

} // namespace qm
