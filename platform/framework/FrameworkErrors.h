// The framework's own failures: the result code each returns, the process exit code it
// records and the message of its box. The codes and texts are the original framework's, since
// teachers' scripts and the program's documentation refer to them.
#pragma once

#include "gpu/Result.h"

enum class FrameworkFailure {
    NoDirect3D,              // the GL context or the adapter object could not be made
    NoCompatibleDevices,     // the acceptance callback took no candidate setting
    NonZeroRefCount,         // the device was still referenced when the framework let it go
    CreatingDevice,          // the device itself could not be created
    ResettingDevice,         // the device could not take a new back-buffer size
    CreatingDeviceObjects,   // the device-created callback failed
    ResettingDeviceObjects,  // the device-reset callback failed
};

// Process exit codes that no failure carries.
constexpr int kExitNormal = 0;
constexpr int kExitNoWindowOrDevice = 1;
constexpr int kExitReferenceRasterizer = 10;

constexpr HRESULT MakeFrameworkResult(unsigned code) { return MakeResult(0x89010000u | code); }
constexpr HRESULT DXUTERR_NODIRECT3D = MakeFrameworkResult(0x0901);
constexpr HRESULT DXUTERR_NOCOMPATIBLEDEVICES = MakeFrameworkResult(0x0902);
constexpr HRESULT DXUTERR_NONZEROREFCOUNT = MakeFrameworkResult(0x0904);
constexpr HRESULT DXUTERR_CREATINGDEVICE = MakeFrameworkResult(0x0905);
constexpr HRESULT DXUTERR_RESETTINGDEVICE = MakeFrameworkResult(0x0906);
constexpr HRESULT DXUTERR_CREATINGDEVICEOBJECTS = MakeFrameworkResult(0x0907);
constexpr HRESULT DXUTERR_RESETTINGDEVICEOBJECTS = MakeFrameworkResult(0x0908);

int ExitCodeOf(FrameworkFailure failure);
HRESULT ResultOf(FrameworkFailure failure);
const wchar_t* MessageOf(FrameworkFailure failure);
