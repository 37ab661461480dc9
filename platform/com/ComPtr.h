// Holder of one interface pointer: one reference, released at the end of its life.
#pragma once

#include "platform/com/ComTypes.h"

#include <concepts>
#include <cstddef>
#include <memory>
#include <utility>

namespace qk::com {

template <class T>
class ComPtr {
public:
    ComPtr() noexcept = default;
    ComPtr(std::nullptr_t) noexcept {}
    // Takes a reference of its own on `p`.
    explicit ComPtr(T* p) noexcept : p_(p) { AddRefHeld(); }
    ComPtr(const ComPtr& other) noexcept : p_(other.p_) { AddRefHeld(); }
    ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    template <class U>
        requires std::convertible_to<U*, T*>
    ComPtr(const ComPtr<U>& other) noexcept : p_(other.Get())
    {
        AddRefHeld();
    }
    ~ComPtr() { Release(); }

    ComPtr& operator=(const ComPtr& other) noexcept
    {
        ComPtr(other).Swap(*this);
        return *this;
    }
    ComPtr& operator=(ComPtr&& other) noexcept
    {
        ComPtr(std::move(other)).Swap(*this);
        return *this;
    }
    ComPtr& operator=(std::nullptr_t) noexcept
    {
        Release();
        return *this;
    }

    T* Get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    T& operator*() const noexcept { return *p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    friend bool operator==(const ComPtr& a, const ComPtr& b) noexcept { return a.p_ == b.p_; }
    friend bool operator==(const ComPtr& a, std::nullptr_t) noexcept { return a.p_ == nullptr; }

    // For an out parameter: releases what is held and gives the slot to write into.
    // (The holder's own address: std::addressof.)
    T** operator&() noexcept
    {
        Release();
        return &p_;
    }
    // The same slot as the void** of QueryInterface and the creation calls.
    void** ReleaseAndGetVoidAddress() noexcept { return reinterpret_cast<void**>(operator&()); }

    // Takes over a reference the caller owns (no AddRef); releases the one held before,
    // even on the same object (the caller's reference keeps it alive).
    void Attach(T* p) noexcept
    {
        Release();
        p_ = p;
    }
    // Gives up the reference to the caller (no Release).
    T* Detach() noexcept { return std::exchange(p_, nullptr); }
    // Releases the reference held, if any, and leaves the holder empty.
    void Release() noexcept
    {
        if (T* p = std::exchange(p_, nullptr))
            p->Release();
    }
    void Swap(ComPtr& other) noexcept { std::swap(p_, other.p_); }

    // QueryInterface for U into `out` (emptied first).
    template <class U>
    HRESULT As(ComPtr<U>& out) const
    {
        if (!p_) {
            out = nullptr;
            return E_POINTER;
        }
        return p_->QueryInterface(IidOf<U>(), out.ReleaseAndGetVoidAddress());
    }

private:
    void AddRefHeld() noexcept
    {
        if (p_)
            p_->AddRef();
    }

    T* p_ = nullptr;
};

}   // namespace qk::com
