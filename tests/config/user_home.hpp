// A fresh user for one test: HOME and the XDG folders of the test process
// point into a temporary folder while the object lives.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "harness/process.hpp"

namespace tov::test {

class ScopedUserHome {
public:
    ScopedUserHome() {
        for (Saved& s : saved_) {
            if (const char* v = std::getenv(s.name)) s.value = v;
        }
        ::setenv("HOME", home_.home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", home_.config_home.c_str(), 1);
        ::setenv("XDG_DATA_HOME", home_.data_home.c_str(), 1);
    }
    ~ScopedUserHome() {
        for (const Saved& s : saved_) {
            if (s.value) {
                ::setenv(s.name, s.value->c_str(), 1);
            } else {
                ::unsetenv(s.name);
            }
        }
    }
    const TestHome& home() const { return home_; }
    std::string config_folder() const { return home_.config_home + "/tovarine/cli"; }
    std::string config_file() const { return config_folder() + "/tovarine-cli.toml"; }
    std::string data_folder() const { return home_.data_home + "/tovarine/cli"; }
    std::string path(std::string_view relative) const { return home_.root.join(relative); }

private:
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    Saved saved_[3] = {{"HOME", {}}, {"XDG_CONFIG_HOME", {}}, {"XDG_DATA_HOME", {}}};
    TestHome home_;
};

}  // namespace tov::test
