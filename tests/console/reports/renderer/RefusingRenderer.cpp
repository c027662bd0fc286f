// A printout-rendering library that refuses every printout: RenderPNG answers 1 and gives nothing out.
#include <cstdint>

extern "C" __attribute__((visibility("default"))) int32_t RenderPNG(const uint8_t *, int32_t, uint8_t **Out,
                                                                    int32_t *OutSize, int32_t)
{
    *Out = nullptr;
    *OutSize = 0;
    return 1;
}

extern "C" __attribute__((visibility("default"))) void FreeAndNilOutput(uint8_t **Out)
{
    *Out = nullptr;
}
