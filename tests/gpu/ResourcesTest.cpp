// Textures, volumes, surfaces and buffers: lock round trips through the GPU, uploads of volumes
// and locks that start from what a volume holds, read-back of targets, and reference counting.
#include "GpuFixture.h"

#include "TestSupport.h"

#include "gpu/DdsFile.h"
#include "gpu/HeadlessDevice.h"

#include <cstring>
#include <numeric>
#include <vector>

namespace gputest {
namespace {

// Exercises a Direct3D 9 interface through GoogleTest cases that compare return codes,
// descriptions, reference counts and bytes with expected values. Fixture cases use the inherited
// m_device, while the device-lifetime and adapter cases create and release a headless device of
// their own. Volume cases follow one path: a lock writes voxels, the unlock or the next draw
// carries them to the GPU, and sampled draws one texel and reads it back. What a lock shows and
// what a draw sees are checked apart, because a lock can hold its changes back from the texture.
// Objects sit in Held holders except where a test counts references, and there raw pointers are
// released by hand.
class Resources : public GpuTest {};

struct FormatCase {
    D3DFORMAT format;
    DWORD usage;
    // Sets the expected pitch: a row of three texels at 16 bytes each must be 48 bytes long.
    UINT bytesPerTexel;
};

// Bytes written through one lock come back through the next, which reads the GPU's copy.
TEST_F(Resources, TextureLocksRoundTripInEveryFormat) {
    const FormatCase cases[] = {
        {D3DFMT_A8R8G8B8, 0, 4},           {D3DFMT_X8R8G8B8, D3DUSAGE_DYNAMIC, 4},
        {D3DFMT_R32F, D3DUSAGE_DYNAMIC, 4}, {D3DFMT_A32B32G32R32F, D3DUSAGE_RENDERTARGET, 16},
    };
    // The rows differ in usage as well as format, so plain, dynamic and render-target textures
    // take the same path.
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.format);
        Held<IDirect3DTexture9> texture;
        // Width and height are odd and unequal, so padded rows or swapped axes would show up in
        // the pitch or the bytes.
        ASSERT_EQ(D3DXCreateTexture(m_device, 3, 5, 1, c.usage, c.format, D3DPOOL_DEFAULT, texture.out()), S_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK), S_OK);
        // The pitch must have no padding. The single memcpy and memcmp below depend on it, since
        // they treat the five rows as one block, for example 5 * 12 = 60 bytes at four bytes per
        // texel.
        ASSERT_EQ(locked.Pitch, INT(3 * c.bytesPerTexel));
        std::vector<std::uint8_t> written(size_t(locked.Pitch) * 5);
        std::iota(written.begin(), written.end(), std::uint8_t{1});
        // Byte 3 of each little-endian texel is the unused X byte. It is expected to read back as
        // 0xFF, so the pattern is set to that before it is written, or the comparison would fail
        // on those bytes.
        if (c.format == D3DFMT_X8R8G8B8) {
            for (size_t alpha = 3; alpha < written.size(); alpha += 4) written[alpha] = 0xFF;  // not kept
        }
        // Float formats get real numbers in place of the byte ramp. Multiples of one half are
        // exact in a float, from -3.0 up to 4.0 for the 15 floats of R32F and up to 26.5 for the
        // 60 of the four-channel format, so comparing raw bytes is fair.
        if (c.format == D3DFMT_R32F || c.format == D3DFMT_A32B32G32R32F) {
            auto* floats = reinterpret_cast<float*>(written.data());
            for (size_t i = 0; i < written.size() / 4; ++i) floats[i] = float(i) * 0.5f - 3.0f;
        }
        std::memcpy(locked.pBits, written.data(), written.size());
        ASSERT_EQ(texture->UnlockRect(0), S_OK);

        // This lock has no discard flag, so it must deliver the stored contents rather than fresh
        // memory.
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), S_OK);
        EXPECT_EQ(std::memcmp(locked.pBits, written.data(), written.size()), 0);
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);  // already locked
        // The refused second lock must not count as a lock: this one unlock ends the first, and
        // the next unlock finds nothing locked.
        texture->UnlockRect(0);
        EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL);
    }
}

// Each call breaks one condition and expects D3DERR_INVALIDCALL: an L8 2D texture, a zero width, a
// render target in the managed pool, a width of 1048576, an R32F volume, and a volume of 4096
// cubed two-byte voxels, which would take 2^37 bytes. L8 itself is not barred everywhere, since
// the volume tests below create L8 volumes.
TEST_F(Resources, CreationRefusesWhatTheLayerCannotHold) {
    Held<IDirect3DTexture9> texture;
    EXPECT_EQ(D3DXCreateTexture(m_device, 4, 4, 1, 0, D3DFMT_L8, D3DPOOL_DEFAULT, texture.out()), D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXCreateTexture(m_device, 0, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, texture.out()), D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXCreateTexture(m_device, 4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.out()),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXCreateTexture(m_device, 1u << 20, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, texture.out()),
              D3DERR_INVALIDCALL);
    Held<IDirect3DVolumeTexture9> volume;
    EXPECT_EQ(D3DXCreateVolumeTexture(m_device, 4, 4, 4, 1, 0, D3DFMT_R32F, D3DPOOL_MANAGED, volume.out()),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXCreateVolumeTexture(m_device, 4096, 4096, 4096, 1, 0, D3DFMT_L16, D3DPOOL_MANAGED, volume.out()),
              D3DERR_INVALIDCALL);
}

// A volume's voxels as a draw samples them: pass 4 of the test effect reads tVolume at the
// quad's texture coordinate, here the centre of voxel (0, 0, 0) of a 2 x 2 x 2 volume.
class VolumeUpload : public GpuTest {
protected:
    // The base set-up comes first because the effect and the target are made on top of what it
    // prepares.
    void SetUp() override {
        GpuTest::SetUp();
        loadTestEffect(&m_effect);
        makeTarget(&m_target, 1, 1, D3DFMT_A32B32G32R32F);
    }
    // Releases in the reverse order of SetUp, so the effect and target are gone before the base
    // tear-down. A texture that is still held keeps its device alive, as the DeviceLifetime test
    // shows.
    void TearDown() override {
        m_effect.reset();
        m_target.reset();
        GpuTest::TearDown();
    }

    // Sets all eight voxels of a 2 x 2 x 2 volume with one byte per voxel. The pitches of 2 and 4
    // prove that the voxels lie without gaps, which the memset of 8 bytes needs; a two-byte format
    // would fail these checks. The flags decide whether the unlock uploads. A failed ASSERT_EQ
    // leaves this helper but not the test that called it.
    void fill(IDirect3DVolumeTexture9* volume, std::uint8_t value, DWORD flags) {
        D3DLOCKED_BOX box{};
        ASSERT_EQ(volume->LockBox(0, &box, nullptr, flags), S_OK);
        EXPECT_EQ(box.RowPitch, 2);
        EXPECT_EQ(box.SlicePitch, 4);
        std::memset(box.pBits, value, 8);
        ASSERT_EQ(volume->UnlockBox(0), S_OK);
    }

    // Returns what a shader sees in the first voxel, on the scale of a byte: a stored 100 is
    // sampled as 100 / 255 and comes back as 100. Callers with 16-bit voxels divide the 255 out
    // again.
    float sampled(IDirect3DVolumeTexture9* volume) {
        EXPECT_EQ(m_effect->SetTexture("tVolume", volume), S_OK);
        // The centre of the first of two voxels along an axis is (0 + 0.5) / 2 = 0.25.
        const float firstVoxel[3] = {0.25f, 0.25f, 0.25f};
        m_target.renderToSurface->BeginScene(m_target.surface.get(), nullptr);
        // The target is shared by successive calls, so it is cleared first; without that, a draw
        // that did nothing could pass with the value of the call before.
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        inPass(m_effect.get(), 4, [&] { drawQuad(-1, -1, 1, 1, 0.5f, firstVoxel); });
        m_target.renderToSurface->EndScene(0);
        // The effect outlives the test body that owns the volume, so the parameter is emptied
        // before returning.
        m_effect->SetTexture("tVolume", nullptr);
        // Element 0 is the red channel of the single pixel.
        return readFloats(m_target.surface.get())[0] * 255.0f;
    }

    // Its tVolume parameter is set and cleared by sampled around each draw.
    Held<ID3DXEffect> m_effect;
    // One texel of 32-bit floats. An 8-bit target would round the 16-bit test's 0.50001 to a step
    // of 1/255, far outside its tolerance of 0.0001.
    Target m_target;
};

// The second fill must come after the volume has reached the GPU. On a volume that has never been
// there the same flag does not hold the voxels back, as the next test shows.
TEST_F(VolumeUpload, UnlockUploadsUnlessTheLockSaidNoDirtyUpdate) {
    Held<IDirect3DVolumeTexture9> volume;
    ASSERT_EQ(D3DXCreateVolumeTexture(m_device, 2, 2, 2, 1, 0, D3DFMT_L8, D3DPOOL_MANAGED, volume.out()), S_OK);
    fill(volume.get(), 100, D3DLOCK_NOSYSLOCK);
    EXPECT_NEAR(sampled(volume.get()), 100.0f, 0.01f);
    fill(volume.get(), 200, D3DLOCK_NOSYSLOCK | D3DLOCK_NO_DIRTY_UPDATE);
    // The draw still sees 100, because the 200 was written under a lock whose unlock uploads
    // nothing.
    EXPECT_NEAR(sampled(volume.get()), 100.0f, 0.01f);
}

// A volume that never reached the GPU goes there at its first draw, whatever its lock said; one
// never written samples as zeros.
TEST_F(VolumeUpload, NewVolumeReachesTheGpuAtItsFirstDraw) {
    Held<IDirect3DVolumeTexture9> volume, unwritten;
    ASSERT_EQ(D3DXCreateVolumeTexture(m_device, 2, 2, 2, 1, 0, D3DFMT_L8, D3DPOOL_MANAGED, volume.out()), S_OK);
    // The flag matches the one that held back the 200 in the test above; the difference here is
    // that the GPU has no earlier copy to draw from.
    fill(volume.get(), 200, D3DLOCK_NO_DIRTY_UPDATE);
    EXPECT_NEAR(sampled(volume.get()), 200.0f, 0.01f);
    ASSERT_EQ(D3DXCreateVolumeTexture(m_device, 2, 2, 2, 1, 0, D3DFMT_L8, D3DPOOL_MANAGED, unwritten.out()), S_OK);
    EXPECT_NEAR(sampled(unwritten.get()), 0.0f, 0.01f);
}

// Between locks the voxels live in the texture alone: a lock reads them back, so one that writes
// a single voxel keeps the others, and changes held back by D3DLOCK_NO_DIRTY_UPDATE carry over
// into the next lock, whose unlock sends them all up.
TEST_F(VolumeUpload, LocksStartFromWhatTheVolumeHolds) {
    Held<IDirect3DVolumeTexture9> volume;
    ASSERT_EQ(D3DXCreateVolumeTexture(m_device, 2, 2, 2, 1, 0, D3DFMT_L8, D3DPOOL_MANAGED, volume.out()), S_OK);
    fill(volume.get(), 100, D3DLOCK_NOSYSLOCK);
    // Changes one byte and leaves the other seven as the lock delivered them, so a lock that
    // handed out blank memory would show up in the next read.
    auto writeFirstVoxel = [&](std::uint8_t value, DWORD flags) {
        D3DLOCKED_BOX box{};
        ASSERT_EQ(volume->LockBox(0, &box, nullptr, flags), S_OK);
        static_cast<std::uint8_t*>(box.pBits)[0] = value;
        ASSERT_EQ(volume->UnlockBox(0), S_OK);
    };
    // Copies the eight bytes out before unlocking, because the pointer is good only while the lock
    // lasts. The read-only flag marks a lock that makes no change of its own.
    auto voxels = [&] {
        D3DLOCKED_BOX box{};
        EXPECT_EQ(volume->LockBox(0, &box, nullptr, D3DLOCK_READONLY), S_OK);
        const auto* bits = static_cast<const std::uint8_t*>(box.pBits);
        std::vector<std::uint8_t> copy(bits, bits + 8);
        volume->UnlockBox(0);
        return copy;
    };
    // A full upload follows this one-byte write, so the seven values of 100 survive only if the
    // lock first read them back.
    writeFirstVoxel(7, D3DLOCK_NOSYSLOCK);
    EXPECT_EQ(voxels(), (std::vector<std::uint8_t>{7, 100, 100, 100, 100, 100, 100, 100}));
    EXPECT_NEAR(sampled(volume.get()), 7.0f, 0.01f);

    writeFirstVoxel(50, D3DLOCK_NO_DIRTY_UPDATE);
    EXPECT_EQ(voxels()[0], 50);  // the held-back copy, not the texture
    // The read-only lock in between must not send the 50 up either, so the draw still sees 7.
    EXPECT_NEAR(sampled(volume.get()), 7.0f, 0.01f);
    D3DLOCKED_BOX box{};
    // Nothing is written under this lock. The 50 that the next draw sees can therefore come only
    // from the earlier, held-back change, which this unlock uploads because it lacks the no-dirty
    // flag.
    ASSERT_EQ(volume->LockBox(0, &box, nullptr, D3DLOCK_NOSYSLOCK), S_OK);
    ASSERT_EQ(volume->UnlockBox(0), S_OK);
    EXPECT_NEAR(sampled(volume.get()), 50.0f, 0.01f);
}

// Two bytes per voxel double the pitches of fill to 4 and 8, so this test locks and writes the
// volume by itself.
TEST_F(VolumeUpload, SixteenBitVolumesKeepTheirRange) {
    Held<IDirect3DVolumeTexture9> volume;
    ASSERT_EQ(D3DXCreateVolumeTexture(m_device, 2, 2, 2, 1, 0, D3DFMT_L16, D3DPOOL_MANAGED, volume.out()), S_OK);
    D3DLOCKED_BOX box{};
    ASSERT_EQ(volume->LockBox(0, &box, nullptr, 0), S_OK);
    EXPECT_EQ(box.RowPitch, 4);
    EXPECT_EQ(box.SlicePitch, 8);
    auto* voxels = static_cast<std::uint16_t*>(box.pBits);
    std::fill(voxels, voxels + 8, std::uint16_t{0x8000});
    volume->UnlockBox(0);
    // 0x8000 should sample as 32768 / 65535 = 0.50001. Keeping just the high byte would give 128 /
    // 255 = 0.50196, which is outside the tolerance. The division undoes the factor of 255 applied
    // by sampled.
    EXPECT_NEAR(sampled(volume.get()) / 255.0f, 32768.0f / 65535.0f, 1e-4f);
}

// A system-memory volume can be described and locked without having been written, but both the
// device and the effect must refuse to bind it.
TEST_F(VolumeUpload, SystemMemoryVolumesAreCpuArraysThatCannotBeBound) {
    Held<IDirect3DVolumeTexture9> volume;
    ASSERT_EQ(D3DXCreateVolumeTexture(m_device, 3, 2, 2, 1, 0, D3DFMT_L16, D3DPOOL_SYSTEMMEM, volume.out()), S_OK);
    D3DVOLUME_DESC desc{};
    ASSERT_EQ(volume->GetLevelDesc(0, &desc), S_OK);
    EXPECT_EQ(desc.Pool, D3DPOOL_SYSTEMMEM);
    EXPECT_EQ(desc.Width, 3u);
    D3DLOCKED_BOX box{};
    ASSERT_EQ(volume->LockBox(0, &box, nullptr, D3DLOCK_READONLY), S_OK);
    // Three voxels of two bytes make a row of 6 bytes, not rounded up to 8, and two rows make a
    // slice of 12.
    EXPECT_EQ(box.RowPitch, 6);
    EXPECT_EQ(box.SlicePitch, 12);
    volume->UnlockBox(0);
    EXPECT_EQ(m_device->SetTexture(0, volume.get()), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_effect->SetTexture("tVolume", volume.get()), D3DERR_INVALIDCALL);
}

// A body part's way in: the file's own size and format, into system memory, voxels unchanged.
TEST_F(Resources, DdsVolumesLoadAsTheFileHoldsThem) {
    // The voxel list starts empty and the loop fills it with 3 * 2 * 2 = 12 voxels of two bytes,
    // low byte first.
    DdsVolume written{D3DFMT_L16, 3, 2, 2, {}};
    for (int i = 0; i < 12; ++i) {
        // Voxel i gets the value 256 * i + 7 * i = 263 * i, so voxel 2 is the bytes 14, 2, or 526.
        // The values are all different, so a moved voxel or a swapped byte pair is noticed.
        written.voxels.push_back(std::uint8_t(i * 7));
        written.voxels.push_back(std::uint8_t(i));
    }
    const std::filesystem::path path = m_folder / "part.dds";
    ASSERT_EQ(writeDdsVolume(path.string(), written, nullptr), S_OK);
    // D3DX_DEFAULT as the width takes the file's own, while a number must match it. Height and
    // depth are left to the file in every call.
    auto load = [&](const std::filesystem::path& file, UINT width, IDirect3DVolumeTexture9** volume, D3DXIMAGE_INFO* info) {
        return D3DXCreateVolumeTextureFromFileExW(m_device, FromUtf8(file.string()).c_str(), width, D3DX_DEFAULT,
                                                  D3DX_DEFAULT, 1, 0, D3DFMT_FROM_FILE, D3DPOOL_SYSTEMMEM,
                                                  D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, info, nullptr, volume);
    };
    Held<IDirect3DVolumeTexture9> volume;
    D3DXIMAGE_INFO info{};
    // Arms a failure for the first lock. The load below must succeed and the lock after it must
    // fail, which proves that loading does not use up a lock of its own.
    kxgpu::ScopedFault firstLock(kxgpu::FaultKind::Lock, 1, E_FAIL);  // the program's first lock
    ASSERT_EQ(load(path, D3DX_DEFAULT, volume.out(), &info), S_OK);
    D3DLOCKED_BOX box{};
    EXPECT_EQ(volume->LockBox(0, &box, nullptr, D3DLOCK_READONLY), E_FAIL);
    EXPECT_EQ(info.Format, D3DFMT_L16);
    EXPECT_EQ(info.Depth, 2u);
    D3DVOLUME_DESC desc{};
    ASSERT_EQ(volume->GetLevelDesc(0, &desc), S_OK);
    EXPECT_EQ(desc.Format, D3DFMT_L16);
    EXPECT_EQ(desc.Pool, D3DPOOL_SYSTEMMEM);
    EXPECT_EQ(desc.Width * desc.Height * desc.Depth, 12u);
    // The injected failure is spent by now, so the same volume locks normally.
    ASSERT_EQ(volume->LockBox(0, &box, nullptr, D3DLOCK_READONLY | D3DLOCK_NOSYSLOCK), S_OK);
    EXPECT_EQ(std::memcmp(box.pBits, written.voxels.data(), written.voxels.size()), 0);
    volume->UnlockBox(0);

    // A failed load must leave the holder empty instead of still pointing to the volume loaded
    // before.
    EXPECT_TRUE(FAILED(load(m_folder / "absent.dds", D3DX_DEFAULT, volume.out(), nullptr)));
    EXPECT_EQ(volume.get(), nullptr);
    // Into the managed pool the file's voxels go straight to the texture.
    ASSERT_EQ(D3DXCreateVolumeTextureFromFileExW(m_device, FromUtf8(path.string()).c_str(), D3DX_DEFAULT, D3DX_DEFAULT,
                                                 D3DX_DEFAULT, 1, 0, D3DFMT_FROM_FILE, D3DPOOL_MANAGED,
                                                 D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, nullptr, nullptr,
                                                 volume.out()),
              S_OK);
    // These bytes must come back from the texture, since a managed volume keeps its voxels there
    // between locks.
    ASSERT_EQ(volume->LockBox(0, &box, nullptr, D3DLOCK_READONLY), S_OK);
    EXPECT_EQ(std::memcmp(box.pBits, written.voxels.data(), written.voxels.size()), 0);
    volume->UnlockBox(0);
    EXPECT_EQ(load(path, 4, volume.out(), nullptr), D3DERR_INVALIDCALL);  // not the file's width
    // A DDS file has 128 bytes of signature and header before its data, so a cut at 100 bytes
    // falls inside the header. That is reported as bad data, unlike the wrong width above, which
    // is a bad call.
    kxtest::writeFileBytes(m_folder / "short.dds", kxtest::readFileBytes(path).substr(0, 100));
    EXPECT_EQ(load(m_folder / "short.dds", D3DX_DEFAULT, volume.out(), nullptr), D3DXERR_INVALIDDATA);
}

TEST_F(Resources, BuffersLockRangesWithinThemselves) {
    Held<IDirect3DIndexBuffer9> indices;
    ASSERT_EQ(m_device->CreateIndexBuffer(24, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, indices.out(), nullptr),
              S_OK);
    void* data = nullptr;
    // Offset 8 plus 16 bytes ends exactly at the buffer's 24, the largest range that fits from
    // there.
    EXPECT_EQ(indices->Lock(8, 16, &data, 0), S_OK);
    indices->Unlock();
    // One byte more would end at 25. The next call starts beyond the end, which is refused even
    // with a size of zero.
    EXPECT_EQ(indices->Lock(8, 17, &data, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(indices->Lock(25, 0, &data, 0), D3DERR_INVALIDCALL);
    D3DINDEXBUFFER_DESC desc{};
    ASSERT_EQ(indices->GetDesc(&desc), S_OK);
    EXPECT_EQ(desc.Size, 24u);
    EXPECT_EQ(desc.Format, D3DFMT_INDEX16);
}

// The film quad's draw: a fan of four triangles around a centre vertex, indexed with 16 bits.
TEST_F(Resources, IndexedTriangleListsDrawAndOutOfRangeIndicesAreRefused) {
    Held<ID3DXEffect> effect;
    loadTestEffect(&effect);
    Target target;
    makeTarget(&target, 2, 2, D3DFMT_A32B32G32R32F);
    // The vertices differ in nothing but their first two floats, the position. Everything else the
    // pass interpolates is constant over the quad, so the four pixels must come out equal.
    const FilmVertex vertices[5] = {{0, 0, 0.5f, 0.5f, 0, 0, 0.5f, 0.5f},  {-1, 1, 0.5f, 0.5f, 0, 0, 0.5f, 0.5f},
                                    {1, 1, 0.5f, 0.5f, 0, 0, 0.5f, 0.5f},  {1, -1, 0.5f, 0.5f, 0, 0, 0.5f, 0.5f},
                                    {-1, -1, 0.5f, 0.5f, 0, 0, 0.5f, 0.5f}};
    // Vertex 0 is the centre and part of every triangle; the last triangle returns to vertex 1 to
    // close the fan.
    const std::uint16_t list[12] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1};
    Held<IDirect3DVertexBuffer9> vertexBuffer;
    Held<IDirect3DIndexBuffer9> indexBuffer;
    ASSERT_EQ(m_device->CreateVertexBuffer(sizeof vertices, 0, 0x112, D3DPOOL_MANAGED, vertexBuffer.out(), nullptr), S_OK);
    ASSERT_EQ(m_device->CreateIndexBuffer(sizeof list, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, indexBuffer.out(), nullptr), S_OK);
    void* data = nullptr;
    // An offset and size of zero lock the whole buffer.
    vertexBuffer->Lock(0, 0, &data, 0);
    std::memcpy(data, vertices, sizeof vertices);
    vertexBuffer->Unlock();
    indexBuffer->Lock(0, 0, &data, 0);
    std::memcpy(data, list, sizeof list);
    indexBuffer->Unlock();

    m_device->SetStreamSource(0, vertexBuffer.get(), 0, sizeof(FilmVertex));
    m_device->SetFVF(0x112);
    m_device->SetIndices(indexBuffer.get());
    target.renderToSurface->BeginScene(target.surface.get(), nullptr);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    inPass(effect.get(), 2, [&] {
        // Four triangles use all 12 indices, and the highest index, 4, is the last of the five
        // vertices.
        EXPECT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 5, 0, 4), S_OK);
        // A base vertex of 1 turns index 4 into vertex 5, one past the end of the vertex buffer.
        EXPECT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 1, 0, 5, 0, 4), D3DERR_INVALIDCALL);
        // Starting at index 3, four triangles would need indices up to position 14, but the list
        // ends at 11.
        EXPECT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 5, 3, 4), D3DERR_INVALIDCALL);
    });
    target.renderToSurface->EndScene(0);
    // Unbinding drops the device's references before the holders release the buffers.
    m_device->SetStreamSource(0, nullptr, 0, 0);
    m_device->SetIndices(nullptr);
    const std::vector<float> pixels = readFloats(target.surface.get());
    // Checks the red channel of each pixel. One that the fan missed would still hold the 0 of the
    // clear.
    for (size_t pixel = 0; pixel < 4; ++pixel) EXPECT_FLOAT_EQ(pixels[pixel * 4], 0.5f) << pixel;
}

// Raw pointers keep the counts exact, since a holder would add releases of its own.
TEST_F(Resources, SurfacesShareTheirTexturesReferencesAndReleasesBalance) {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTexture(m_device, 2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), S_OK);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &surface), S_OK);
    EXPECT_EQ(texture->AddRef(), 3u);  // creator, surface, this
    EXPECT_EQ(texture->Release(), 2u);
    EXPECT_EQ(texture->Release(), 1u);  // the surface still holds it
    D3DSURFACE_DESC desc{};
    EXPECT_EQ(surface->GetDesc(&desc), S_OK);
    EXPECT_EQ(desc.Width, 2u);
    // Texture and surface share one count, so this 0 ends both and neither pointer may be used
    // afterwards.
    EXPECT_EQ(surface->Release(), 0u);

    // Two holders of one bound texture release it in any order.
    ASSERT_EQ(D3DXCreateTexture(m_device, 2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), S_OK);
    m_device->SetTexture(0, texture);
    // Binding took a reference, so the texture survives its creator's release with a count of 1.
    // GetTexture raises that to 2, unbinding lowers it to 1, and the final release reaches 0.
    texture->Release();
    IDirect3DBaseTexture9* bound = nullptr;
    ASSERT_EQ(m_device->GetTexture(0, &bound), S_OK);
    EXPECT_EQ(bound, texture);
    m_device->SetTexture(0, nullptr);
    EXPECT_EQ(bound->Release(), 0u);
}

TEST_F(Resources, RenderTargetDataNeedsAMatchingCpuSurface) {
    Target target;
    makeTarget(&target, 4, 2, D3DFMT_A8R8G8B8);
    Held<IDirect3DSurface9> wrongSize, wrongFormat;
    // The 2 x 4 surface holds as many texels as the 4 x 2 target, so comparing byte counts would
    // not be enough to refuse it. The other surface differs only in format, at the same four bytes
    // per texel.
    ASSERT_EQ(m_device->CreateOffscreenPlainSurface(2, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, wrongSize.out(), nullptr), S_OK);
    ASSERT_EQ(m_device->CreateOffscreenPlainSurface(4, 2, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, wrongFormat.out(), nullptr), S_OK);
    EXPECT_EQ(m_device->GetRenderTargetData(target.surface.get(), wrongSize.get()), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->GetRenderTargetData(target.surface.get(), wrongFormat.get()), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->CreateOffscreenPlainSurface(4, 2, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, wrongSize.out(), nullptr),
              D3DERR_INVALIDCALL);
}

// While one scene is open, a second begin must fail, whether on the device or on a target. The
// single EndScene then closes it, so the refused calls have left no open scene behind.
TEST_F(Resources, ScenesNestNeitherOnTheDeviceNorOnTargets) {
    Target target;
    makeTarget(&target, 2, 2, D3DFMT_A8R8G8B8);
    ASSERT_EQ(m_device->BeginScene(), S_OK);
    EXPECT_EQ(target.renderToSurface->BeginScene(target.surface.get(), nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->BeginScene(), D3DERR_INVALIDCALL);
    ASSERT_EQ(m_device->EndScene(), S_OK);
    EXPECT_EQ(m_device->EndScene(), D3DERR_INVALIDCALL);

    ASSERT_EQ(target.renderToSurface->BeginScene(target.surface.get(), nullptr), S_OK);
    Held<IDirect3DSurface9> current;
    ASSERT_EQ(m_device->GetRenderTarget(0, current.out()), S_OK);
    EXPECT_EQ(current.get(), target.surface.get());
    D3DVIEWPORT9 viewport{};
    m_device->GetViewport(&viewport);
    // With no viewport given, the scene uses the whole 2-texel width of the target, and EndScene
    // puts the back buffer's viewport back.
    EXPECT_EQ(viewport.Width, 2u);
    EXPECT_EQ(target.renderToSurface->EndScene(0), S_OK);
    m_device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, kBackBufferSide);
}

TEST_F(Resources, ResetGivesTheBackBufferItsNewSizeAndDefaultStates) {
    // A value other than the default is set first, or the check after the reset would prove
    // nothing.
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    ASSERT_EQ(ResetDeviceBackBuffer(m_device, 16, 4), S_OK);
    DWORD cull = 0;
    m_device->GetRenderState(D3DRS_CULLMODE, &cull);
    EXPECT_EQ(cull, DWORD{D3DCULL_CCW});
    Held<IDirect3DSurface9> backBuffer;
    ASSERT_EQ(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer.out()), S_OK);
    D3DSURFACE_DESC desc{};
    backBuffer->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 16u);
    EXPECT_EQ(desc.Height, 4u);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
    // 16 x 4 pixels of four bytes are 256 bytes, so the read-back follows the new size too.
    EXPECT_EQ(readBytes(backBuffer.get()).size(), 16u * 4 * 4);
}

// The engine leaves its buffers and textures bound; releasing the device must still free all.
TEST(DeviceLifetime, ReleasingTheDeviceLetsGoOfWhatIsStillBound) {
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(CreateHeadlessDevice(4, 4, &device), S_OK);
    IDirect3DTexture9* texture = nullptr;
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(D3DXCreateTexture(device, 2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), S_OK);
    ASSERT_EQ(device->CreateVertexBuffer(96, 0, 0x10102, D3DPOOL_MANAGED, &buffer, nullptr), S_OK);
    device->SetTexture(3, texture);
    device->SetStreamSource(0, buffer, 0, 24);
    EXPECT_EQ(buffer->Release(), 1u);  // the stream holds it
    // The count reaches 0 while the texture is still alive. The texture can still hand the device
    // out below, so the device object itself remains, but its bindings are gone. The buffer was
    // held by the stream alone, so its pointer must not be used from here on.
    EXPECT_EQ(device->Release(), 0u);  // ... until the device goes
    IDirect3DDevice9* again = nullptr;
    // GetDevice adds a reference, which brings the device back to a count of 1 until the release
    // below.
    ASSERT_EQ(texture->GetDevice(&again), S_OK);
    Held<IDirect3DBaseTexture9> bound;
    ASSERT_EQ(again->GetTexture(3, bound.out()), S_OK);
    EXPECT_EQ(bound.get(), nullptr);
    EXPECT_EQ(again->Release(), 0u);
    EXPECT_EQ(texture->Release(), 0u);  // the last object: the device goes with it
}

TEST(Adapter, AnswersCapabilityAndBlendingQuestions) {
    IDirect3DDevice9* device = nullptr;  // makes the headless context current
    ASSERT_EQ(CreateHeadlessDevice(4, 4, &device), S_OK);
    // A version number other than the SDK's own yields no object.
    EXPECT_EQ(Direct3DCreate9(D3D_SDK_VERSION + 1), nullptr);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DCAPS9 caps{};
    ASSERT_EQ(d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps), S_OK);
    EXPECT_GE(caps.PixelShaderVersion, D3DPS_VERSION(3, 0));
    EXPECT_EQ(caps.DeviceType, D3DDEVTYPE_HAL);
    for (D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A32B32G32R32F}) {
        EXPECT_EQ(d3d->CheckDeviceFormat(caps.AdapterOrdinal, caps.DeviceType, D3DFMT_X8R8G8B8,
                                         D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING, D3DRTYPE_TEXTURE, format),
                  S_OK)
            << format;
    }
    // The query must also be able to say no: L8 is reported as unavailable, while the three
    // formats above are accepted.
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING,
                                     D3DRTYPE_TEXTURE, D3DFMT_L8),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->Release(), 0u);
    // The device goes last, because the adapter queries above run while its context is current.
    EXPECT_EQ(device->Release(), 0u);
}

}  // namespace
}  // namespace gputest
