/*
 * Takes an exclusive flock in the constructor, waiting as long as another holder keeps it, and
 * lets go by closing the descriptor. The constructor does not throw when open or flock fails: fd
 * stays or becomes -1 and error says why.
 */
#include "CFileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

CFileLock::CFileLock(const std::string& lockPath) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(lockPath).parent_path();
    std::error_code ec;
    if (!folder.empty() && !fs::exists(folder, ec)) {
        if (fs::create_directories(folder, ec)) fs::permissions(folder, fs::perms::owner_all, ec);
    }
    fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = std::strerror(errno);
        return;
    }
    int result;
    do {
        result = flock(fd, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        // Read errno before close, which may change it.
        error = std::strerror(errno);
        close(fd);
        fd = -1;
    }
}

CFileLock::~CFileLock() {
    if (fd >= 0) close(fd);  // closing lets the lock go
}
