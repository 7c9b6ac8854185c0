// The built-in root certificate authorities, the only certificates a TLS
// server's chain may lead to. They are embedded at build time as DER bytes
// with an index sorted by the hash of each subject name (see
// roots/embed_roots.cpp); a handshake decodes only the roots whose subject
// is the issuer of a certificate the server sent. A plain HTTP run never
// touches them, and no certificate store of the system is ever read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

typedef struct x509_store_st X509_STORE;
typedef struct x509_st X509;

namespace tov::transport::roots {

struct RootEntry {
    // The hash that OpenSSL gives the canonical form of the subject name.
    std::uint32_t subject_hash;
    std::uint32_t offset;  // into kRootDer
    std::uint32_t length;
};

// Defined by the generated source of the build: the program's own set, or,
// in the test build, that set and a test root.
extern const unsigned char kRootDer[];
extern const RootEntry kRootIndex[];  // sorted by subject_hash
extern const std::size_t kRootCount;

inline std::span<const RootEntry> root_index() { return {kRootIndex, kRootCount}; }

// Adds to `store` every built-in root that may have issued `cert` (same
// subject hash as its issuer's name, same name), once per store. Gives
// how many roots were decoded by this call.
std::size_t add_issuer_candidates(X509_STORE* store, X509* cert);

}  // namespace tov::transport::roots
