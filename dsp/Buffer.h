#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>

namespace wendle
{

/** An owning, zero-filled array of samples. Only resize allocates; a resize to
    the current size just clears.
*/
template <typename T>
class Buffer
{
public:
    Buffer() = default;
    explicit Buffer (size_t n) { resize (n); }
    virtual ~Buffer() = default;

    Buffer (const Buffer&) = delete;
    Buffer& operator= (const Buffer&) = delete;

    void resize (size_t n)
    {
        if (n != count)
        {
            data.reset();
            data = std::make_unique<T[]> (n);
            count = n;
        }

        clear();
    }

    void clear() noexcept { std::fill (data.get(), data.get() + count, T()); }

    /** Copies the other's samples; both must have the same size. */
    void copyFrom (const Buffer& other) noexcept
    {
        std::copy (other.data.get(), other.data.get() + std::min (count, other.count), data.get());
    }

    void swap (Buffer& other) noexcept
    {
        std::swap (data, other.data);
        std::swap (count, other.count);
    }

    T* get() noexcept { return data.get(); }
    const T* get() const noexcept { return data.get(); }
    T& operator[] (size_t i) noexcept { return data[i]; }
    const T& operator[] (size_t i) const noexcept { return data[i]; }
    size_t size() const noexcept { return count; }

private:
    std::unique_ptr<T[]> data;
    size_t count = 0;
};

} // namespace wendle
