#pragma once
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "ISession.h"

// Ends sessions on a thread of its own: a network game's goodbye, its leave wait and its
// server's close take up to a second, which the window must not spend frozen. A session
// handed over is no longer the owner's to touch; the services it was made from must
// outlive WaitIdle (or the closer). One thread, started with the first session handed over.
class CSessionCloser {
public:
    CSessionCloser() = default;
    ~CSessionCloser();  // WaitIdle, then the thread ends
    CSessionCloser(const CSessionCloser&) = delete;
    CSessionCloser& operator=(const CSessionCloser&) = delete;

    void Close(std::unique_ptr<ISession> session);
    // Returns once every session handed over is gone (a new host needs the port back).
    void WaitIdle();
    bool Idle() const;

private:
    void Run();

    mutable std::mutex lock;
    std::condition_variable wake;
    std::deque<std::unique_ptr<ISession>> queue;
    bool busy = false;
    bool stopping = false;
    std::thread worker;
};
