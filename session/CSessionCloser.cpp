/*
 * Destroys sessions one at a time, in the order handed over, on a worker thread fed by a queue.
 * One mutex guards the queue and both flags, and one condition variable serves the worker and
 * WaitIdle alike.
 */
#include "CSessionCloser.h"

CSessionCloser::~CSessionCloser() {
    {
        std::unique_lock<std::mutex> guard(lock);
        stopping = true;
    }
    wake.notify_all();
    if (worker.joinable()) worker.join();
}

void CSessionCloser::Close(std::unique_ptr<ISession> session) {
    if (!session) return;
    {
        std::unique_lock<std::mutex> guard(lock);
        queue.push_back(std::move(session));
        if (!worker.joinable()) worker = std::thread([this] { Run(); });
    }
    wake.notify_all();
}

void CSessionCloser::WaitIdle() {
    std::unique_lock<std::mutex> guard(lock);
    wake.wait(guard, [this] { return queue.empty() && !busy; });
}

bool CSessionCloser::Idle() const {
    std::unique_lock<std::mutex> guard(lock);
    return queue.empty() && !busy;
}

void CSessionCloser::Run() {
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
        wake.wait(guard, [this] { return stopping || !queue.empty(); });
        // Reached only once the queue is drained, so stopping still destroys every session already
        // handed over.
        if (queue.empty()) return;  // stopping, nothing left
        std::unique_ptr<ISession> closing = std::move(queue.front());
        queue.pop_front();
        busy = true;
        guard.unlock();
        // Runs unlocked so Close and Idle need not wait for a slow destructor; busy keeps WaitIdle
        // from returning meanwhile.
        closing.reset();
        guard.lock();
        busy = false;
        wake.notify_all();
    }
}
