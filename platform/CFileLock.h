#pragma once
#include <string>

// An exclusive flock on a lock file, held from construction to destruction: the programs
// that share a settings file take turns through it. The lock file is made (mode 0600, its
// folder 0700) when missing and never removed: removing it could let two programs hold
// locks on two different files of the same name.
class CFileLock {
public:
    explicit CFileLock(const std::string& lockPath);
    ~CFileLock();
    CFileLock(const CFileLock&) = delete;
    CFileLock& operator=(const CFileLock&) = delete;

    bool Held() const { return fd >= 0; }
    // Why the lock could not be had (the system's words), "" while held.
    const std::string& Error() const { return error; }

private:
    int fd = -1;
    std::string error;
};
