// Secret buffers are zero, over their whole capacity, when they go back to
// the allocator: the credential, its encoding, the header value, the
// authorization file's buffer and the configuration file's text.
#include <gtest/gtest.h>

#include <vector>

#include "config/authorization.hpp"
#include "config/config.hpp"
#include "config/config_file.hpp"
#include "config/run_config.hpp"
#include "harness/process.hpp"
#include "platform/files.hpp"
#include "run_failure.hpp"
#include "support/secret.hpp"
#include "user_home.hpp"

namespace {

using tov::SecretString;

// One buffer handed back, as the observer saw it at that moment.
struct Released {
    std::size_t capacity;
    bool zero;
};
// observe carries no state of its own and finds the current log through this pointer; null means
// that no log is alive.
std::vector<Released>* g_released = nullptr;

// Looks at the full capacity, since old secret bytes can sit beyond the current size.
void observe(const char* data, std::size_t capacity) {
    bool zero = true;
    for (std::size_t i = 0; i < capacity; ++i) zero = zero && data[i] == 0;
    if (g_released) g_released->push_back({capacity, zero});
}

// Collects every release while it lives.
class ReleaseLog {
public:
    ReleaseLog() {
        // The pointer is set before the observer and cleared after it, so the observer is not
        // installed without a log behind it. Both are global: two logs must not overlap, as the
        // second would take the entries and its end would stop the first.
        g_released = &log_;
        tov::set_secret_release_observer(observe);
    }
    ~ReleaseLog() {
        tov::set_secret_release_observer(nullptr);
        g_released = nullptr;
    }
    const std::vector<Released>& entries() const { return log_; }
    void expect_all_zero(std::size_t at_least, const char* what) const {
        // Without a minimum the loop would pass on an empty log. It is a lower bound because the
        // number of buffers depends on how they grow.
        EXPECT_GE(log_.size(), at_least) << what;
        for (std::size_t i = 0; i < log_.size(); ++i) {
            EXPECT_TRUE(log_[i].zero) << what << ": buffer " << i << " of " << log_[i].capacity << " bytes";
        }
    }

private:
    std::vector<Released> log_;
};

TEST(SecretString, ReleasedBufferIsZeroOverItsCapacity) {
    // Declared outside the inner block, so it is still collecting when the string is destroyed.
    ReleaseLog log;
    {
        SecretString s("user:password");
        s.reserve(100);  // the first buffer goes here, the second at the end
        // Shortens the text from 13 characters to 4 within the same buffer, which is why the
        // release is checked over the capacity and not the size.
        s.truncate(4);
        EXPECT_EQ(s.view(), "user");
        EXPECT_STREQ(s.c_str(), "user");
    }
    ASSERT_EQ(log.entries().size(), 2u);
    // The reserved 100 characters plus one for the terminator.
    EXPECT_EQ(log.entries()[1].capacity, 101u);
    log.expect_all_zero(2, "grown and released");
}

TEST(SecretString, MovesHandOverTheBuffer) {
    ReleaseLog log;
    SecretString a("abc");
    const char* buffer = a.data();
    SecretString b(std::move(a));
    // The same address means that the secret was not copied, so there is no second buffer to wipe.
    EXPECT_EQ(b.data(), buffer);
    EXPECT_TRUE(a.empty());
    SecretString c;
    c = std::move(b);
    EXPECT_EQ(c.view(), "abc");
    // Two moves and no release: the target of the assignment was empty and had nothing to give
    // back.
    EXPECT_TRUE(log.entries().empty());
    c.release();
    EXPECT_EQ(c.view(), "");
    log.expect_all_zero(1, "moved then released");
}

TEST(SecretString, AppendsGrowAndWipeTheOldBuffers) {
    ReleaseLog log;
    {
        SecretString s;
        for (int i = 0; i < 100; ++i) s.append("0123456789");
        EXPECT_EQ(s.size(), 1000u);
    }
    // 1000 characters in steps of 10 outgrow several buffers; each outgrown one has to be wiped,
    // not just the last.
    log.expect_all_zero(3, "grown by appends");
}

TEST(SecretWipe, StdStringIsZeroedOverItsCapacity) {
    // 5 characters usually fit inside the string object, while 40 and 1000 need heap storage, so
    // both kinds are wiped.
    for (std::size_t n : {5u, 40u, 1000u}) {
        std::string s(n, 'k');
        const char* buffer = s.data();
        std::size_t capacity = s.capacity();
        tov::secure_wipe(s);
        EXPECT_TRUE(s.empty());
        // The wipe must keep the storage; otherwise the bytes read below would no longer belong to
        // the string.
        EXPECT_EQ(s.data(), buffer);
        const volatile char* bytes = buffer;
        bool zero = true;
        for (std::size_t i = 0; i < capacity; ++i) zero = zero && bytes[i] == 0;
        EXPECT_TRUE(zero) << n;
    }
}

TEST(SecretBuffers, CredentialAndHeaderValue) {
    ReleaseLog log;
    {
        SecretString header = tov::config::make_basic_authorization(SecretString("user:correct horse battery"));
        EXPECT_EQ(header.view(), "Basic dXNlcjpjb3JyZWN0IGhvcnNlIGJhdHRlcnk=");
        // The header value is still alive here, so this one release is the credential's.
        EXPECT_EQ(log.entries().size(), 1u) << "the credential is released once encoded";
    }
    log.expect_all_zero(2, "credential and header value");
}

TEST(SecretBuffers, ResolvedConfigurationAndAuthorizationFile) {
    tov::test::TempDir dir;
    std::string path = dir.join("credential");
    // Just the first line counts, without its carriage return: the header expected below encodes
    // "user:pass".
    tov::test::write_file(path, "user:pass\r\nmore\r\n");
    ReleaseLog log;
    {
        tov::config::ConfigBuilder b = tov::config::make_default_config_builder();
        // The setting holds the path, and resolution replaces it with the content of the file.
        b.authorization.emplace(path);
        auto config = tov::config::resolve_config(std::move(b), tov::test::no_notices());
        ASSERT_TRUE(config.ok()) << tov::test::shown(config.error());
        ASSERT_TRUE(config->authorization.has_value());
        EXPECT_EQ(config->authorization->view(), "Basic dXNlcjpwYXNz");
    }
    // The path text, the file's buffer (the credential), and the header value.
    log.expect_all_zero(3, "configuration with an authorization file");
}

TEST(SecretBuffers, ConfigurationFileText) {
    tov::test::ScopedUserHome user;
    ASSERT_TRUE(tov::platform::create_folder_all(user.config_folder()).ok());
    tov::test::write_file(user.config_file(), "authorization = \"u:p\"\nrarodozad = \"https://h\"\n");
    ReleaseLog log;
    {
        auto loaded = tov::config::load_config_file();
        ASSERT_TRUE(loaded.ok()) << tov::test::shown(loaded.error());
        ASSERT_TRUE(loaded->authorization.has_value());
        EXPECT_EQ(loaded->authorization->view(), "u:p");
        // The loaded builder still holds its authorization here, so this release comes from the
        // text that was read; the authorization follows when the block ends.
        EXPECT_GE(log.entries().size(), 1u) << "the file's text is released once parsed";
    }
    log.expect_all_zero(2, "the file's text and the authorization it held");
}

}  // namespace
