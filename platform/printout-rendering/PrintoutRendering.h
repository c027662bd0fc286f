#pragma once

// The printout-rendering library: a textual printout (Windows-1250 lines ending in CR LF or LF) drawn as a
// PNG picture, black DejaVu Sans Mono on white. C calling convention, so any program can load it by name.

#include <cstdint>

#define QLM_RENDERING_EXPORT extern "C" __attribute__((visibility("default")))

// The result codes of RenderPNG.
enum : int32_t {
    kRenderOK = 0,
    kRenderBadArguments = 1,
    kRenderNoGuiApplication = 2,
    kRenderTooLarge = 3,
    kRenderEncodingFailed = 4,
};

// Renders Size bytes of In; on success *Out points to *OutSize bytes of PNG that FreeAndNilOutput gives back.
// Options are accepted and not used. Any other result leaves *Out null and *OutSize 0.
QLM_RENDERING_EXPORT int32_t RenderPNG(const uint8_t *In, int32_t Size, uint8_t **Out, int32_t *OutSize,
                                       int32_t Options);
// Frees what RenderPNG gave out and sets *Out to null; a null Out or *Out does nothing.
QLM_RENDERING_EXPORT void FreeAndNilOutput(uint8_t **Out);
