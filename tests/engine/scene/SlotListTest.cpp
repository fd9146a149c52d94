#include "engine/scene/SlotList.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace engine::test {
namespace {

using ::testing::ElementsAre;

struct Item {
    int id = 0;
    int slot = -1;
};
struct ItemSlot {
    static int& Of(Item* item) { return item->slot; }
};
using List = detail::SlotList<Item, ItemSlot>;

class SlotListTest : public ::testing::Test {
  protected:
    Item* Add(int id) {
        Item* item = &items.emplace_back(Item{id});
        list.PushBack(item);
        return item;
    }
    std::vector<int> Ids() {
        std::vector<int> ids;
        list.ForEach([&ids](Item* item) { ids.push_back(item->id); });
        return ids;
    }
    std::deque<Item> items;  // stable addresses
    List list;
};

// A teardown takes children off the front one at a time; the ones still waiting must not be
// written to (they are cold in a big tree), and the list must still find and order them.
TEST_F(SlotListTest, RemovingFromTheFrontNeverRenumbersTheRest) {
    std::vector<Item*> added;
    for (int i = 0; i < 200; ++i) {
        added.push_back(Add(i));
    }
    std::vector<int> slots;
    for (Item* item : added) {
        slots.push_back(item->slot);
    }
    for (int i = 0; i < 150; ++i) {
        ASSERT_EQ(list.front(), added[static_cast<std::size_t>(i)]);
        list.Remove(list.front());
    }
    for (std::size_t i = 150; i < added.size(); ++i) {
        EXPECT_EQ(added[i]->slot, slots[i]) << "item " << i;
    }
    EXPECT_EQ(list.size(), 50u);
    EXPECT_EQ(list.IndexOf(added[150]), 0);
    EXPECT_EQ(list.IndexOf(added[199]), 49);
    EXPECT_EQ(list.IndexOf(added[10]), -1);
    // New items go behind the survivors and every operation still lands on the right place.
    Item* late = Add(1000);
    list.Remove(added[170]);
    Item* swapped = &items.emplace_back(Item{2000});
    list.Replace(added[160], swapped);
    list.MoveTo(late, 0);
    EXPECT_EQ(list.front(), late);
    EXPECT_EQ(list.view().size(), 50u);
    EXPECT_EQ(list.view()[11], swapped);
    EXPECT_EQ(list.IndexOf(added[199]), 49);
}

TEST_F(SlotListTest, GapsAnywhereAreSkippedAndClosedInOrder) {
    std::vector<Item*> added;
    for (int i = 0; i < 40; ++i) {
        added.push_back(Add(i));
    }
    // From the middle, the back and the front, enough to make the list close its gaps.
    for (int i : {20, 21, 22, 39, 38, 0, 1, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 23}) {
        list.Remove(added[static_cast<std::size_t>(i)]);
    }
    EXPECT_THAT(Ids(), ElementsAre(2, 3, 4, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37));
    EXPECT_EQ(list.front()->id, 2);
    EXPECT_EQ(list.back()->id, 37);
    for (std::size_t i = 0; i < list.view().size(); ++i) {
        EXPECT_EQ(list.IndexOf(list.view()[i]), static_cast<int>(i));
    }
    const std::vector<Item*> all = list.TakeAll();
    EXPECT_EQ(all.size(), 17u);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.front(), nullptr);
}

TEST_F(SlotListTest, AListUsedAsAQueueStaysSmall) {
    for (int i = 0; i < 100'000; ++i) {
        Add(i);
        if (i >= 10) {
            list.Remove(list.front());
        }
    }
    EXPECT_EQ(list.size(), 10u);
    EXPECT_EQ(list.front()->id, 99'990);
    EXPECT_LE(list.view().capacity(), 1024u);
}

}  // namespace
}  // namespace engine::test
