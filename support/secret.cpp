#include "support/secret.hpp"

#include <cstring>
#include <new>

namespace tov {

namespace {
SecretReleaseObserver g_observer = nullptr;

void free_buffer(char* data, std::size_t capacity) noexcept {
    if (!data) return;
    secure_zero(data, capacity);
    if (g_observer) g_observer(data, capacity);
    ::operator delete(data);
}
}  // namespace

void secure_zero(void* data, std::size_t size) noexcept {
    if (size == 0) return;
#if defined(__GNUC__) || defined(__clang__)
    std::memset(data, 0, size);
    // The empty statement may read the memory behind the pointer, as far as
    // the compiler knows, so the zeros must be in place before it: a memset
    // of memory about to be freed can't be dropped as dead.
    __asm__ __volatile__("" : : "r"(data) : "memory");
#else
    // Volatile writes are never dropped, whatever follows them.
    volatile unsigned char* bytes = static_cast<volatile unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = 0;
#endif
}

void secure_wipe(std::string& text) noexcept {
    // Growing to the capacity never reallocates, and makes every byte of the
    // buffer part of the string, so zeroing it stays within its bounds.
    text.resize(text.capacity());
    secure_zero(text.data(), text.size());
    text.clear();
}

void set_secret_release_observer(SecretReleaseObserver observer) noexcept { g_observer = observer; }

SecretString::SecretString(std::string_view text) { append(text); }

// Buffers are capacity_ + 1 bytes long: the last one keeps the text
// NUL-terminated.

SecretString::~SecretString() { release(); }

SecretString::SecretString(SecretString&& other) noexcept
    : data_(other.data_), size_(other.size_), capacity_(other.capacity_) {
    other.data_ = nullptr;
    other.size_ = 0;
    other.capacity_ = 0;
}

SecretString& SecretString::operator=(SecretString&& other) noexcept {
    if (this != &other) {
        release();
        data_ = other.data_;
        size_ = other.size_;
        capacity_ = other.capacity_;
        other.data_ = nullptr;
        other.size_ = 0;
        other.capacity_ = 0;
    }
    return *this;
}

void SecretString::reserve(std::size_t capacity) {
    if (capacity <= capacity_) return;
    char* fresh = static_cast<char*>(::operator new(capacity + 1));
    if (size_ != 0) std::memcpy(fresh, data_, size_);
    std::memset(fresh + size_, 0, capacity + 1 - size_);
    if (data_) free_buffer(data_, capacity_ + 1);
    data_ = fresh;
    capacity_ = capacity;
}

void SecretString::append(std::string_view text) {
    if (text.empty()) return;
    std::memcpy(prepare(text.size()), text.data(), text.size());
    commit(text.size());
}

char* SecretString::prepare(std::size_t extra) {
    if (capacity_ - size_ < extra) {
        std::size_t wanted = size_ + extra;
        std::size_t doubled = capacity_ * 2;
        reserve(doubled > wanted ? doubled : wanted);
    }
    return data_ + size_;
}

void SecretString::truncate(std::size_t size) noexcept {
    if (size >= size_) return;
    secure_zero(data_ + size, size_ - size);
    size_ = size;
    data_[size_] = '\0';
}

void SecretString::release() noexcept {
    if (data_) free_buffer(data_, capacity_ + 1);
    data_ = nullptr;
    size_ = 0;
    capacity_ = 0;
}

}  // namespace tov
