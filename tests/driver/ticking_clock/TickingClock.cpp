// A clock whose second turns at every reading, for tests: preloaded into a
// test program (LD_PRELOAD), it answers time() with the real second the
// first time and one second more at each reading after, so that no two
// readings fall in the same second. The engine seeds its draws from time()
// (platform/Random.cpp) whenever a core is made, so under this clock two
// conversions draw alike only where the test fixed the draws itself. At exit
// it says how often it was read: a run that never read it proved nothing.
#include <time.h>

#include <atomic>
#include <cstdio>

namespace {

std::atomic<long long> nextReading{0};  // 0: not read yet
std::atomic<long long> readings{0};

struct ReadingsReport {
    ~ReadingsReport() { std::fprintf(stderr, "ticking clock: %lld readings\n", readings.load()); }
} report;

}  // namespace

extern "C" __attribute__((visibility("default"))) time_t time(time_t* out) noexcept {
    long long first = nextReading.load();
    if (first == 0) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        nextReading.compare_exchange_strong(first, now.tv_sec);  // the first reader's second stands
    }
    readings.fetch_add(1);
    const time_t t = time_t(nextReading.fetch_add(1));
    if (out) *out = t;
    return t;
}
