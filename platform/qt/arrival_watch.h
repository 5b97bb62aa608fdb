// When the first bytes after a write reached a device, stamped on
// a thread of its own: the UI thread may be painting when an acknowledge
// comes, and the latency shown must not include that paint.
#pragma once

#include <cstdint>
#include <mutex>
#include <thread>

namespace qtb {
class ArrivalWatch {
  public:
    ArrivalWatch() = default;
    ArrivalWatch(const ArrivalWatch &) = delete;
    ArrivalWatch &operator=(const ArrivalWatch &) = delete;
    ~ArrivalWatch() { stop(); }

    // Watches `fd`, which must stay open until stop(). Without a thread (the
    // system gave none) arrival() gives the read time, as before.
    void start(int fd);
    void stop();
    // Bytes went out: the next moment the device has bytes to read is stamped.
    void arm();
    // Bytes were taken from the device at `now` (clk::now()): when the first
    // of them came, if they are the first since arm(), otherwise `now`.
    double arrival(double now);

  private:
    void run(int fd);

    std::thread thread_;
    int wake_ = -1;
    std::mutex mutex_;
    // Under mutex_: which arm() the thread serves, whether it still waits for
    // bytes, its stamp (-1: none yet) and whether it is to end.
    std::uint64_t generation_ = 0;
    bool armed_ = false;
    double stamp_ = -1;
    bool stopping_ = false;
    // UI thread only: the first bytes since arm() are still to be read.
    bool first_due_ = false;
};
} // namespace qtb
