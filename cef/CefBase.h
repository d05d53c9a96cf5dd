#pragma once

#include <QString>

#include <atomic>
#include <utility>

// CEF's text type: UTF-16, as the launcher's texts are.
using CefString = QString;

// Every object handed to or by the browser layer lives as long as its reference count, which
// may move on any thread.
class CefBaseRefCounted {
public:
    virtual void AddRef() const = 0;
    // True when this was the last reference and the object is gone.
    virtual bool Release() const = 0;
    virtual bool HasOneRef() const = 0;

protected:
    virtual ~CefBaseRefCounted() = default;
};

// The atomic count behind IMPLEMENT_REFCOUNTING.
class CefRefCount {
public:
    void AddRef() const { m_count.fetch_add(1, std::memory_order_relaxed); }
    bool Release() const { return m_count.fetch_sub(1, std::memory_order_acq_rel) == 1; }
    bool HasOneRef() const { return m_count.load(std::memory_order_acquire) == 1; }

private:
    mutable std::atomic<int> m_count{0};
};

// Gives a class its reference count; the object deletes itself on its last Release.
#define IMPLEMENT_REFCOUNTING(ClassName)                \
public:                                                 \
    void AddRef() const override {                      \
        ref_count_.AddRef();                            \
    }                                                   \
    bool Release() const override {                     \
        if (ref_count_.Release()) {                     \
            delete static_cast<const ClassName*>(this); \
            return true;                                \
        }                                               \
        return false;                                   \
    }                                                   \
    bool HasOneRef() const override {                   \
        return ref_count_.HasOneRef();                  \
    }                                                   \
                                                        \
private:                                                \
    CefRefCount ref_count_

// A counted reference; empty when default-constructed.
template <class T>
class CefRefPtr {
public:
    CefRefPtr() = default;
    CefRefPtr(std::nullptr_t) {}
    CefRefPtr(T* object) : m_object(object) {
        if (m_object) {
            m_object->AddRef();
        }
    }
    template <class U>
    CefRefPtr(const CefRefPtr<U>& other) : CefRefPtr(other.get()) {}
    CefRefPtr(const CefRefPtr& other) : CefRefPtr(other.m_object) {}
    CefRefPtr(CefRefPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    ~CefRefPtr() {
        if (m_object) {
            m_object->Release();
        }
    }
    CefRefPtr& operator=(CefRefPtr other) noexcept {
        std::swap(m_object, other.m_object);
        return *this;
    }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    friend bool operator==(const CefRefPtr& a, const CefRefPtr& b) { return a.m_object == b.m_object; }

private:
    T* m_object = nullptr;
};
