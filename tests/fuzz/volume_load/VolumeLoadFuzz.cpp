// Fuzzes a body part's way onto the headless device: the input after its first byte is the
// part's .dds file, which cDRR_VDS::load reads into the file volume and uploads into a new GPU
// volume, and a window change then uploads again. The first byte's bits choose the output width
// (bit 0: 16-bit), the window's shape (bit 1: exponential) and a window whose high end lies
// below its low end (bit 2). Whatever the file, the load uploads it or throws cDRR_Exception.
#include "FuzzSupport.h"

#include "engine/cDRR_Exception.h"
#include "engine/cDRR_VDS.h"
#include "os/Os.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// A description that fills the whole box, written once: the .dat reader has a target of its own.
std::wstring partStem()
{
    static const std::wstring stem = [] {
        const char description[] = "0.25 0.25 0.25 0.25 0.25 0.25 0 0 0\n";
        kxfuzz::writeInput("part.dat", reinterpret_cast<const std::uint8_t*>(description), std::strlen(description));
        return FromUtf8((kxfuzz::inputFolder() / "part").string());
    }();
    return stem;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t choice = data[0];
    kxfuzz::writeInput("part.dds", data + 1, size - 1);
    const bool out16 = (choice & 1) != 0;
    const bool exponential = (choice & 2) != 0;
    const bool inverted = (choice & 4) != 0;
    cDRR_VDS vds(kxfuzz::device());
    try {
        vds.load(partStem());
        vds.setTransfer(inverted ? 2600 : 900, inverted ? 900 : 2600, exponential, out16);
    } catch (const cDRR_Exception&) {
    }
    return 0;
}
