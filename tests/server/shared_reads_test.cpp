// Readers of one key at the same time share a read, but never one sent before they arrived.
#include "server/shared_reads.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace qv::server {
namespace {

using namespace std::chrono_literals;

// Waits (at most 5 s) until `n` readers wait for a read in flight.
bool untilWaiting(const SharedReads<int, int>& reads, std::size_t n) {
    auto until = std::chrono::steady_clock::now() + 5s;
    while (reads.waiting() < n && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(1ms);
    return reads.waiting() == n;
}

// A read that takes the store's state as it is sent, then stays in flight until let go.
struct HeldRead {
    std::promise<void> sent, letGo;
    std::shared_future<void> released{letGo.get_future().share()};
};

TEST(SharedReads, ReadersArrivingMidReadShareTheNextOneAndSeeTheWriteBeforeThem) {
    SharedReads<int, int> reads;
    std::atomic<int> stored{0}, storeReads{0};
    HeldRead held;
    auto first = std::async(std::launch::async, [&] {
        return reads.read(7, [&] {
            ++storeReads;
            int v = stored.load();
            held.sent.set_value();
            held.released.wait();
            return v;
        });
    });
    held.sent.get_future().wait();
    stored = 1;  // a write done after the first read was sent, before the others arrive
    std::vector<std::future<int>> later;
    for (int i = 0; i < 8; ++i)
        later.push_back(std::async(std::launch::async, [&] {
            return reads.read(7, [&] {
                ++storeReads;
                return stored.load();
            });
        }));
    ASSERT_TRUE(untilWaiting(reads, 8));
    held.letGo.set_value();
    EXPECT_EQ(first.get(), 0);
    for (auto& f : later) EXPECT_EQ(f.get(), 1);
    EXPECT_EQ(storeReads.load(), 2);
}

TEST(SharedReads, AFailedReadFailsThoseWhoSharedItAndTheNextReadsAfresh) {
    SharedReads<int, int> reads;
    HeldRead held;
    auto first = std::async(std::launch::async, [&] {
        return reads.read(1, [&] {
            held.sent.set_value();
            held.released.wait();
            return 5;
        });
    });
    held.sent.get_future().wait();
    std::vector<std::future<int>> sharing;
    for (int i = 0; i < 3; ++i)
        sharing.push_back(std::async(std::launch::async, [&] {
            return reads.read(1, []() -> int { throw std::runtime_error("store down"); });
        }));
    ASSERT_TRUE(untilWaiting(reads, 3));
    held.letGo.set_value();
    EXPECT_EQ(first.get(), 5);
    for (auto& f : sharing) EXPECT_THROW(f.get(), std::runtime_error);
    EXPECT_EQ(reads.read(1, [] { return 6; }), 6);
}

TEST(SharedReads, OtherKeysDoNotWaitForAReadInFlight) {
    SharedReads<int, int> reads;
    HeldRead held;
    auto first = std::async(std::launch::async, [&] {
        return reads.read(1, [&] {
            held.sent.set_value();
            held.released.wait();
            return 1;
        });
    });
    held.sent.get_future().wait();
    EXPECT_EQ(reads.read(2, [] { return 2; }), 2);
    held.letGo.set_value();
    EXPECT_EQ(first.get(), 1);
}

}  // namespace
}  // namespace qv::server
