// Text that must not outlive its use: credentials, the header value made
// from them, and the buffers they pass through. Every buffer this type gives
// back to the allocator is overwritten with zeros over its whole capacity
// first, with writes the compiler may not drop, so that a credential does not
// linger in freed memory where a later allocation or a core dump could show it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tov {

// Zeros n bytes in a way the optimiser must keep even when the memory is
// about to be freed.
void secure_zero(void* data, std::size_t size) noexcept;

// Zeros a std::string's whole buffer (its capacity, including a small-string
// buffer inside the object) and leaves it empty. For texts that a library
// hands over as std::string.
void secure_wipe(std::string& text) noexcept;

class SecretString {
public:
    SecretString() noexcept = default;
    explicit SecretString(std::string_view text);
    ~SecretString();

    SecretString(SecretString&& other) noexcept;
    SecretString& operator=(SecretString&& other) noexcept;
    SecretString(const SecretString&) = delete;
    SecretString& operator=(const SecretString&) = delete;

    std::string_view view() const noexcept { return {data_ ? data_ : "", size_}; }
    // Always followed by a NUL, so that a path held here reaches the system
    // without a copy outside wiped memory.
    const char* c_str() const noexcept { return data_ ? data_ : ""; }
    const char* data() const noexcept { return c_str(); }
    std::size_t size() const noexcept { return size_; }
    std::size_t capacity() const noexcept { return capacity_; }
    bool empty() const noexcept { return size_ == 0; }

    // Growth moves the text into a new buffer and wipes the old one.
    void reserve(std::size_t capacity);
    void append(std::string_view text);
    void push_back(char c) { append(std::string_view(&c, 1)); }
    // Shortens the text; the bytes cut off are zeroed at once.
    void truncate(std::size_t size) noexcept;
    // Zeros the text and keeps the buffer for reuse.
    void clear() noexcept { truncate(0); }

    // Room to read into: makes the capacity at least size() + extra and
    // returns the first free byte; commit(n) then adds n bytes to the text.
    char* prepare(std::size_t extra);
    void commit(std::size_t n) noexcept {
        size_ += n;
        if (data_) data_[size_] = '\0';
    }

    // Wipes and frees the buffer now.
    void release() noexcept;

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;  // the buffer holds one byte more, for the NUL
};

// Lets a test look at every buffer at the moment it goes back to the
// allocator, after the wipe. Null in the program.
using SecretReleaseObserver = void (*)(const char* data, std::size_t capacity);
void set_secret_release_observer(SecretReleaseObserver observer) noexcept;

}  // namespace tov
