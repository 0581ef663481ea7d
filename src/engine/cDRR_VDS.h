// cDRR_VDS: one body part as the engine sees it. It reads the part's two files (stem + ".dat",
// the box's extent, size and offset; stem + ".dds", the voxels), keeps the voxels as loaded in a
// system-memory "file volume", and uploads them through a 4096-entry intensity window into the
// 8-bit "GPU volume" that the ray march samples as "tVDS". The engine owns one (m_pVDS), loads
// it from its loadVolume, and the shell re-windows it through setTransfer when the energy changes.
#pragma once

#include "gpu/Direct3D.h"

#include <string>

class cDRR_VDS {
public:
    explicit cDRR_VDS(IDirect3DDevice9* device);
    ~cDRR_VDS();
    cDRR_VDS(const cDRR_VDS&) = delete;
    cDRR_VDS& operator=(const cDRR_VDS&) = delete;

    // Loads a body part from stem + ".dat" and stem + ".dds" and uploads it through the current
    // window. Throws cDRR_Exception (666) when the .dds cannot be loaded, the .dat describes an
    // unusable box, or the GPU volume cannot be created.
    void load(const std::wstring& stem);

    // Sets the window and the output width, then re-uploads from the file volume; call it only
    // after a successful load. Throws cDRR_Exception (666) when the GPU volume must be
    // re-created and cannot be.
    void setTransfer(int low, int high, bool exponential, bool out16);

    // The steps of load and setTransfer.
    void loadDat();
    void loadVDS_Raw();
    void createVDS_Texture();
    void buildTransferLUT();
    void uploadFrom8();
    void uploadFrom16();
    void upload16();

    static constexpr int kTransferEntries = 4096;

    IDirect3DDevice9* m_pDevice;
    D3DFORMAT m_format;
    IDirect3DVolumeTexture9* m_pVolume;
    IDirect3DVolumeTexture9* m_pFileVolume;
    D3DVOLUME_DESC m_volumeDesc;
    std::wstring m_name;
    int m_low;
    int m_high;
    bool m_exponential;
    bool m_out16;
    D3DVOLUME_DESC m_fileDesc;
    D3DXVECTOR3 m_extent;
    D3DXVECTOR3 m_size;
    D3DXVECTOR3 m_offset;
    int m_transferLUT[kTransferEntries];

private:
    bool gpuVolumeFits() const;
    void ensureGpuVolume();
    void upload();
};
