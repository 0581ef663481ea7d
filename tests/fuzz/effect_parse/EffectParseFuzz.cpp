// Fuzzes the effect container reader without a device. Whatever the bytes, parseEffect either
// refuses them with a reason or gives a container that writes back to exactly these bytes (the
// format has one spelling of each container), with no GLSL holding a NUL.
#include "FuzzSupport.h"

#include "gpu/EffectContainer.h"

#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    kxgpu::EffectContainer container;
    std::string error;
    if (FAILED(kxgpu::parseEffect(bytes, &container, &error))) {
        if (error.empty())
            kxfuzz::violated("a refused container without a reason");
        return 0;
    }
    if (kxgpu::serializeEffect(container) != bytes)
        kxfuzz::violated("a container that does not write back to its bytes");
    if (kxfuzz::glslHoldsNul(container))
        kxfuzz::violated("a container read with GLSL holding a NUL");
    return 0;
}
