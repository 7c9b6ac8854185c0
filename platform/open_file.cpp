#include "platform/open_file.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>

#include <string>

#include "platform/platform.hpp"

extern char** environ;

namespace tov::platform {

namespace {

constexpr const char* kOpener = "xdg-open";

// Owns the spawn attributes and file actions for the one call.
struct SpawnSetup {
    posix_spawnattr_t attr;
    posix_spawn_file_actions_t actions;
    SpawnSetup() {
        posix_spawnattr_init(&attr);
        posix_spawn_file_actions_init(&actions);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// Names the program, since the caller's message is about the file.
Failure<Error> not_started(int errnum) {
    return fail(Error("could not start " + std::string(kOpener) + ": " + os_error_text(errnum)));
}

}  // namespace

Result<void> open_with_default_application(const std::string& path) {
    SpawnSetup s;
    // A session of its own: the opener outlives us and is not part of the
    // terminal's job. Default signal handling: we ignore SIGPIPE ourselves.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigset_t none;
    sigemptyset(&none);
    short flags = POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    int rc = posix_spawnattr_setflags(&s.attr, flags);
    if (rc == 0) rc = posix_spawnattr_setsigdefault(&s.attr, &defaults);
    if (rc == 0) rc = posix_spawnattr_setsigmask(&s.attr, &none);
    for (int fd = 0; fd <= 2 && rc == 0; ++fd)
        rc = posix_spawn_file_actions_addopen(&s.actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    // Whatever else is open (a pipe our caller reads, say) stays with us.
    if (rc == 0) rc = posix_spawn_file_actions_addclosefrom_np(&s.actions, 3);
    if (rc != 0) return not_started(rc);

    std::string program = kOpener;
    std::string argument = path;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    rc = posix_spawnp(&pid, kOpener, &s.actions, &s.attr, argv, environ);
    if (rc != 0) return not_started(rc);
    return {};
}

}  // namespace tov::platform
