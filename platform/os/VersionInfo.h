// The executable's version information, asked for as the original platform's version API
// does. The build links a version block into its own ELF section of the executable (see
// cmake/KxVersionBlock.cmake); these calls read it back from the file.
//
// The block keeps the original binary layout: a VS_VERSIONINFO tree of nodes (wLength,
// wValueLength, wType, a NUL-terminated UTF-16 key, padding to 32 bits, the value, padding,
// children). The root's value is a VS_FIXEDFILEINFO; "StringFileInfo" holds one table per
// language and code page (key: eight lower-case hex digits) of String nodes with UTF-16
// values; "VarFileInfo" holds "Translation", a list of (language, code page) 16-bit pairs.
//
// wchar_t has 32 bits here while the block holds UTF-16, so the memory handed to
// GetFileVersionInfoW receives the raw block and, beside it, a wide copy of every string
// value; VerQueryValueW points into one or the other. Results stay valid while that memory
// lives, as on the original platform. The memory must be aligned for wchar_t, as any
// new/malloc allocation is.
#pragma once

#include "os/WinTypes.h"

// The fixed part of the version information: the root node's value, queried as "\".
struct VS_FIXEDFILEINFO {
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};
constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BD;

// The ELF section that holds the block.
constexpr const char* kVersionSectionName = ".kx_version";

// A bare file name is looked up in the running program's own folder first, then taken
// relative to the working folder; a name with a folder is used as given.
//
// The number of bytes GetFileVersionInfoW needs for the file's version information; 0 when
// the file cannot be read, is no well-formed 64-bit little-endian ELF file, or has no version
// section. *handle, when given, is set to 0.
DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, DWORD* handle);

// Fills block (size bytes, at least what GetFileVersionInfoSizeW gave) with the version
// information. FALSE when the file gives none, or when block is too small or misaligned.
// handle is not used.
BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD handle, DWORD size, void* block);

// Looks up a value by its path of keys: "\" for the VS_FIXEDFILEINFO,
// "\VarFileInfo\Translation" for the raw (language, code page) pairs,
// "\StringFileInfo\040904b0\ProductName" for a string. For a string, *buffer points to a
// terminated wide copy and *length counts its characters with the terminator (0 for a node
// that has no value at all); otherwise *buffer points to the raw value and *length counts its
// bytes. FALSE when a key is missing or the block is truncated or malformed on the way; the
// block is never read past its end.
BOOL VerQueryValueW(const void* block, LPCWSTR subBlock, void** buffer, UINT* length);
