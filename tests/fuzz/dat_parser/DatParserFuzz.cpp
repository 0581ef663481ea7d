// Fuzzes the reader of a body part's description (.dat): cDRR_VDS::loadDat on whatever text.
// It either keeps nine finite numbers with an extent of no zero component (the volume box
// divides by it), or throws cDRR_Exception and keeps what it held before.
#include "FuzzSupport.h"

#include "engine/cDRR_Exception.h"
#include "engine/cDRR_VDS.h"
#include "os/Os.h"

#include <cmath>
#include <cstdint>

namespace {

bool finite(const D3DXVECTOR3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool sameBox(const cDRR_VDS& a, const cDRR_VDS& b)
{
    auto same = [](const D3DXVECTOR3& u, const D3DXVECTOR3& v) { return u.x == v.x && u.y == v.y && u.z == v.z; };
    return same(a.m_extent, b.m_extent) && same(a.m_size, b.m_size) && same(a.m_offset, b.m_offset);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path dat = kxfuzz::writeInput("part.dat", data, size);
    // The reader needs no device: it only reads the text.
    cDRR_VDS vds(nullptr);
    vds.m_name = FromUtf8((dat.parent_path() / dat.stem()).string());
    const cDRR_VDS before(nullptr);
    try {
        vds.loadDat();
    } catch (const cDRR_Exception&) {
        if (!sameBox(vds, before))
            kxfuzz::violated("a refused description changed the box");
        return 0;
    }
    if (!finite(vds.m_extent) || !finite(vds.m_size) || !finite(vds.m_offset))
        kxfuzz::violated("a number kept that is not finite");
    if (vds.m_extent.x == 0.0f || vds.m_extent.y == 0.0f || vds.m_extent.z == 0.0f)
        kxfuzz::violated("an extent with a zero component");
    return 0;
}
