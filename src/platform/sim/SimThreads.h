// Which simulated thread is running: the stepped loops run everything on the test's thread
// and mark worker tasks, so isMainThread() and the write journal tell them apart.
#pragma once

namespace qb::sim {

enum class SimThread { main, worker };

class SimThreads {
public:
    SimThread current() const { return workerDepth_ > 0 ? SimThread::worker : SimThread::main; }

    // Marks the enclosed code as running on a worker (or, for postAndWait, back on main).
    class Scope {
    public:
        Scope(SimThreads& threads, SimThread thread) : threads_(threads), saved_(threads.workerDepth_) {
            threads_.workerDepth_ = thread == SimThread::worker ? saved_ + 1 : 0;
        }
        ~Scope() { threads_.workerDepth_ = saved_; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        SimThreads& threads_;
        int saved_;
    };

private:
    int workerDepth_ = 0;
};

}  // namespace qb::sim
