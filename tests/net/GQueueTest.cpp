/*
 * Checks a queue kept in a circular array, in its growing and its fixed form. Success of enqueue
 * is told by its result, and an empty queue answers dequeue and peek with an empty value instead
 * of failing. The tests shift the head before filling, so that wrapping and growth are tried on a
 * run split over the end of the array.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "net/GQueue.h"

using DaxFramework::GQueue;

TEST(GQueueTest, GrowingQueueGrowsByHalfAndKeepsOrderAcrossTheWrapPoint) {
    GQueue<int> queue;  // 128, growing
    // Move head and tail forward so the stored run wraps past the end of the array.
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(queue.enqueue(-1));
    }
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(queue.dequeue(), -1);
    }
    // The first value lands in slot 100, so 28 values fill slots 100 to 127 and the other 99
    // continue from slot 0.
    for (int i = 0; i < 127; ++i) {
        ASSERT_TRUE(queue.enqueue(i));
    }
    EXPECT_EQ(queue.max(), 128);
    ASSERT_TRUE(queue.enqueue(127));  // the 128th element triggers the growth
    // Half of 128 is 64, hence 192. Growth has to join the two parts of the wrapped run, or the
    // values below would come out in the wrong order.
    EXPECT_EQ(queue.max(), 192);
    EXPECT_EQ(queue.size(), 128);
    for (int i = 0; i < 128; ++i) {
        ASSERT_EQ(queue.peek(), i);
        ASSERT_EQ(queue.dequeue(), i);
    }
    EXPECT_EQ(queue.size(), 0);
}

TEST(GQueueTest, FixedQueueRefusesWhenFull) {
    // With the capacity alone the queue is fixed; passing true as well makes it grow.
    GQueue<int> queue(2);
    EXPECT_TRUE(queue.enqueue(1));
    EXPECT_TRUE(queue.enqueue(2));
    EXPECT_FALSE(queue.enqueue(3));
    EXPECT_EQ(queue.max(), 2);
    EXPECT_EQ(queue.dequeue(), 1);
    EXPECT_TRUE(queue.enqueue(3));  // the slot wraps to the start
    EXPECT_EQ(queue.dequeue(), 2);
    EXPECT_EQ(queue.dequeue(), 3);
}

TEST(GQueueTest, EmptyQueueGivesTheEmptyValueAndStaysUnchanged) {
    GQueue<std::shared_ptr<std::string>> queue(4);
    EXPECT_EQ(queue.dequeue(), nullptr);
    EXPECT_EQ(queue.peek(), nullptr);
    EXPECT_EQ(queue.size(), 0);
    EXPECT_TRUE(queue.enqueue(std::make_shared<std::string>("a")));
    EXPECT_EQ(*queue.dequeue(), "a");
}

TEST(GQueueTest, DequeueReleasesTheSlotAndClearEmptiesAll) {
    auto held = std::make_shared<int>(7);
    GQueue<std::shared_ptr<int>> queue(4, true);
    queue.enqueue(held);
    queue.enqueue(held);
    // One reference is `held` itself and two are the slots.
    EXPECT_EQ(held.use_count(), 3);
    queue.dequeue();
    EXPECT_EQ(held.use_count(), 2);  // the slot no longer keeps it
    queue.clear();
    // Moving the indices back would not be enough: clear has to let go of the stored value too.
    EXPECT_EQ(held.use_count(), 1);
    EXPECT_EQ(queue.size(), 0);
    EXPECT_TRUE(queue.enqueue(held));
    EXPECT_EQ(queue.dequeue(), held);
}

TEST(GQueueTest, TinyGrowingQueueStillGrows) {
    // Half of 1 is 0 in integer arithmetic, so growth by half alone would leave the capacity at 1.
    GQueue<int> queue(1, true);
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(queue.enqueue(i));
    }
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(queue.dequeue(), i);
    }
}

TEST(GQueueTest, HugeLenCapsAndRefusesNegative) {
    EXPECT_EQ(GQueue<int>::hugeLen(5), 5);
    // A request above the maximum is cut down to it, whereas a negative one throws.
    EXPECT_EQ(GQueue<int>::hugeLen(int64_t{1} << 40), GQueue<int>::MAX_ARRAY_SIZE);
    EXPECT_THROW(GQueue<int>::hugeLen(-1), std::bad_alloc);
}
