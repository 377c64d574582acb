/*
 * Checks that CRandom yields numbers from 0 to 32767, repeats its sequence for the same seed, and
 * leaves the upper bound out of RandRange.
 */
#include <gtest/gtest.h>

#include "CRandom.h"

TEST(Random, FifteenBitsAndRepeatableBySeed) {
    CRandom a(42), b(42);
    for (int i = 0; i < 10000; ++i) {
        int v = a.Next();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
        ASSERT_EQ(v, b.Next());
    }
}

TEST(Random, RandRangeCoversExactlyItsInterval) {
    CRandom r(7);
    bool seen[7] = {};
    for (int i = 0; i < 5000; ++i) {
        int v = r.RandRange(0, 7);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 7);
        seen[v] = true;
    }
    for (bool s : seen) EXPECT_TRUE(s);
    // An empty interval gives back its lower bound.
    EXPECT_EQ(r.RandRange(5, 5), 5);
    int spell = r.RandRange(21, 28);
    EXPECT_GE(spell, 21);
    EXPECT_LT(spell, 28);
}
