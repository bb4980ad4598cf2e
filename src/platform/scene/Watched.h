// A settings field whose writes are counted. Systems that mirror component settings somewhere else
// (the physics world keeps a built body per collider) compare one counter before each query instead
// of every component's fields; a field reads and assigns like the plain value it holds.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace kx {

// Bumped by every write of any Watched field (scene loading may write from a worker thread).
inline std::atomic<std::uint64_t> watchedEdits{0};

template <class T>
class Watched {
public:
    constexpr Watched() = default;
    constexpr explicit Watched(const T& v) : v_(v) {}
    Watched(const Watched& o) : v_(o.v_) {}
    Watched& operator=(const Watched& o) { return *this = o.v_; }
    // Writing the value it already holds is no edit (scripts often set a field every frame).
    Watched& operator=(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (std::memcmp(&v_, &v, sizeof(T)) == 0) return *this;
        v_ = v;
        watchedEdits.fetch_add(1, std::memory_order_relaxed);
        return *this;
    }
    Watched& operator+=(const T& v) { return *this = v_ + v; }
    Watched& operator-=(const T& v) { return *this = v_ - v; }
    Watched& operator*=(const T& v) { return *this = v_ * v; }

    operator const T&() const { return v_; }
    const T& get() const { return v_; }
    const T* operator->() const { return &v_; }

private:
    T v_{};
};

}  // namespace kx
