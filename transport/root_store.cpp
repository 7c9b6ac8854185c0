#include "transport/root_store.hpp"

#include <openssl/x509.h>

#include <algorithm>
#include <vector>

namespace tov::transport::roots {

std::size_t add_issuer_candidates(X509_STORE* store, X509* cert) {
    // Which roots are in the store already. The program has one store for
    // the whole process; a different store starts afresh.
    static X509_STORE* tracked = nullptr;
    static std::vector<bool> added;
    if (store != tracked) {
        tracked = store;
        added.assign(kRootCount, false);
    }

    const X509_NAME* issuer = X509_get_issuer_name(cert);
    int ok = 0;
    const auto hash = static_cast<std::uint32_t>(X509_NAME_hash_ex(issuer, nullptr, nullptr, &ok));
    if (!ok) return 0;
    auto index = root_index();
    auto [first, last] = std::equal_range(index.begin(), index.end(), RootEntry{hash, 0, 0},
                                          [](const RootEntry& a, const RootEntry& b) { return a.subject_hash < b.subject_hash; });
    std::size_t decoded = 0;
    for (auto it = first; it != last; ++it) {
        const auto i = static_cast<std::size_t>(it - index.begin());
        if (added[i]) continue;
        const unsigned char* p = kRootDer + it->offset;
        X509* root = d2i_X509(nullptr, &p, it->length);
        if (!root) continue;
        ++decoded;
        // Equal hashes of different names are possible; only the named
        // issuer itself joins the store.
        if (X509_NAME_cmp(X509_get_subject_name(root), issuer) == 0) {
            X509_STORE_add_cert(store, root);
            added[i] = true;
        }
        X509_free(root);
    }
    return decoded;
}

}  // namespace tov::transport::roots
