#include "support/secret.hpp"

#include <cstring>
#include <new>
#include <string.h>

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
    // explicit_bzero is a barrier the optimiser knows it may not remove.
    explicit_bzero(data, size);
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
