// Bytes in one allocation that is made once and never zero-filled: a reader
// writes straight into the room after the bytes, so nothing is written twice,
// and the pages of room that no read reaches are never touched (for a large
// buffer the system hands them out only when first written).
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace tov {

class ByteBuffer {
public:
    ByteBuffer() noexcept = default;
    // Room for `capacity` bytes, none of them used yet.
    explicit ByteBuffer(std::size_t capacity)
        : data_(capacity ? new char[capacity] : nullptr), capacity_(capacity) {}

    ByteBuffer(ByteBuffer&&) noexcept = default;
    ByteBuffer& operator=(ByteBuffer&&) noexcept = default;

    std::string_view view() const noexcept { return {data_.get(), size_}; }
    char* data() noexcept { return data_.get(); }
    const char* data() const noexcept { return data_.get(); }
    std::size_t size() const noexcept { return size_; }
    std::size_t capacity() const noexcept { return capacity_; }

    // The room after the bytes; a reader writes into it and then commits
    // what it wrote.
    char* room() noexcept { return data_.get() + size_; }
    std::size_t room_size() const noexcept { return capacity_ - size_; }
    void commit(std::size_t n) noexcept { size_ += n; }

    // Appends within the room; the caller has made sure there is enough.
    void append(std::string_view bytes) noexcept {
        if (!bytes.empty()) std::memcpy(room(), bytes.data(), bytes.size());
        size_ += bytes.size();
    }
    void push_back(char c) noexcept { data_[size_++] = c; }

private:
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace tov
