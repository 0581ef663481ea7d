// The fuzz targets' input folder, device, findings and container check (see FuzzSupport.h).
#include "FuzzSupport.h"

#include "gpu/HeadlessDevice.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace kxfuzz {

const std::filesystem::path& inputFolder()
{
    static const std::filesystem::path folder = [] {
        // mkdtemp writes the name it picks over the six X's in place, so the pattern has to be a
        // writable string; afterwards it holds the path of the real folder.
        std::string pattern = (std::filesystem::temp_directory_path() / "kx-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            violated("no temporary folder for the inputs");
        return std::filesystem::path(pattern);
    }();
    return folder;
}

std::filesystem::path writeInput(const std::string& name, const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path path = inputFolder() / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // The stream buffers, so a full disk may show no earlier than the flush; the destructor would
    // close the file without reporting the failure.
    if (!out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size)) || !out.flush())
        violated("cannot write the input to " + path.string());
    return path;
}

IDirect3DDevice9* device()
{
    static IDirect3DDevice9* const shared = [] {
        IDirect3DDevice9* created = nullptr;
        if (FAILED(CreateHeadlessDevice(16, 16, &created)))
            violated("no headless device (EGL_PLATFORM=surfaceless?)");
        return created;
    }();
    return shared;
}

void violated(const std::string& what)
{
    std::fprintf(stderr, "fuzz target: %s\n", what.c_str());
    std::abort();
}

bool glslHoldsNul(const kxgpu::EffectContainer& container)
{
    // find goes by the string's stored length, so it sees a NUL in the middle of the text, where a
    // search that treats the text as a C string would already have stopped.
    auto holdsNul = [](const kxgpu::GlslText& glsl) { return glsl.text.find('\0') != std::string::npos; };
    if (holdsNul(container.shared.parameters) || holdsNul(container.shared.common))
        return true;
    for (const kxgpu::EffectStage& stage : container.stages)
        if (holdsNul(stage.glsl))
            return true;
    return false;
}

}  // namespace kxfuzz
