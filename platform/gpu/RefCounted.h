// Reference counting for the layer's objects: RefCounted gives an interface its AddRef/Release
// (the creator holds the first reference), and RefPtr holds one reference for as long as it
// lives. Layer-internal; the program sees only the interfaces.
#pragma once

#include "gpu/Device.h"

#include <utility>

namespace kxgpu {

template <class Interface>
class RefCounted : public Interface {
public:
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override {
        const ULONG left = --m_references;
        if (left == 0) delete this;
        return left;
    }

protected:
    RefCounted() = default;
    ~RefCounted() override = default;
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

private:
    ULONG m_references = 1;
};

// Holds one reference. Assigning from a raw pointer takes a new reference.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    explicit RefPtr(T* object) : m_object(object) { if (m_object) m_object->AddRef(); }
    RefPtr(const RefPtr& other) : RefPtr(other.m_object) {}
    RefPtr(RefPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    ~RefPtr() { reset(); }
    RefPtr& operator=(RefPtr other) noexcept {
        std::swap(m_object, other.m_object);
        return *this;
    }

    // Takes over a reference the caller already holds.
    static RefPtr adopt(T* object) {
        RefPtr result;
        result.m_object = object;
        return result;
    }
    void reset() {
        if (m_object) std::exchange(m_object, nullptr)->Release();
    }
    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};

// Hands a new reference to the caller through an out-parameter.
template <class T, class U>
HRESULT giveReference(T* object, U** out) {
    if (!out) return D3DERR_INVALIDCALL;
    if (object) object->AddRef();
    *out = object;
    return S_OK;
}

}  // namespace kxgpu
