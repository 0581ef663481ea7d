// The table behind FrameworkErrors.h.
#include "framework/FrameworkErrors.h"

namespace {

// One table ties each framework failure to its exit code, HRESULT and message, and the three
// public lookups each read one column through rowOf. A new failure therefore needs a single new
// row, and its three values cannot drift apart between functions.
struct FailureRow {
    FrameworkFailure failure;
    int exitCode;
    HRESULT result;
    const wchar_t* message;
};

// Rows are found by their failure value, so their order is free except for the first, which
// doubles as the fallback.
constexpr FailureRow kFailures[] = {
    {FrameworkFailure::NoDirect3D, 2, DXUTERR_NODIRECT3D,
     L"Could not initialize Direct3D 9. Check that the latest version of DirectX is correctly installed on "
     L"your system.  Also make sure that this program was compiled with header files that match the "
     L"installed DirectX DLLs."},
    {FrameworkFailure::NoCompatibleDevices, 3, DXUTERR_NOCOMPATIBLEDEVICES,
     L"Could not find any compatible Direct3D devices."},
    {FrameworkFailure::NonZeroRefCount, 5, DXUTERR_NONZEROREFCOUNT,
     L"The Direct3D device has a non-zero reference count, meaning some objects were not released."},
    {FrameworkFailure::CreatingDevice, 6, DXUTERR_CREATINGDEVICE, L"Failed creating the Direct3D device."},
    {FrameworkFailure::ResettingDevice, 7, DXUTERR_RESETTINGDEVICE, L"Failed resetting the Direct3D device."},
    {FrameworkFailure::CreatingDeviceObjects, 8, DXUTERR_CREATINGDEVICEOBJECTS,
     L"An error occurred in the device create callback function."},
    {FrameworkFailure::ResettingDeviceObjects, 9, DXUTERR_RESETTINGDEVICEOBJECTS,
     L"An error occurred in the device reset callback function."},
};

const FailureRow& rowOf(FrameworkFailure failure)
{
    for (const FailureRow& row : kFailures)
        if (row.failure == failure)
            return row;
    // Reached for a value without a row: it is then reported like NoDirect3D, with exit code 2, so
    // callers always get a valid row.
    return kFailures[0];
}

}  // namespace

int ExitCodeOf(FrameworkFailure failure)
{
    return rowOf(failure).exitCode;
}

HRESULT ResultOf(FrameworkFailure failure)
{
    return rowOf(failure).result;
}

const wchar_t* MessageOf(FrameworkFailure failure)
{
    return rowOf(failure).message;
}
