#include "store/addressfilter.h"

#include <QByteArray>

#include <gtest/gtest.h>

// Far more addresses than its first layer takes: every one added is still
// "perhaps" once it has grown, and few never added are.
TEST(AddressFilter, neverForgetsAnAddressAsItGrowsAndRarelyClaimsANewOne)
{
    AddressFilter filter;
    EXPECT_FALSE(filter.mayHold("http://h/a.jpg"));
    constexpr int kAdded = 200000;
    for (int i = 0; i < kAdded; ++i)
        filter.add(QByteArray("http://h/p") + QByteArray::number(i) + ".jpg");
    EXPECT_EQ(filter.count(), std::size_t(kAdded));

    int forgotten = 0;
    for (int i = 0; i < kAdded; ++i)
        forgotten += !filter.mayHold(QByteArray("http://h/p") + QByteArray::number(i) + ".jpg");
    EXPECT_EQ(forgotten, 0);

    int claimed = 0;
    constexpr int kAsked = 100000;
    for (int i = 0; i < kAsked; ++i)
        claimed += filter.mayHold(QByteArray("http://h/q") + QByteArray::number(i) + ".jpg");
    EXPECT_LT(claimed, kAsked / 50) << "wrong answers: " << claimed;

    filter.clear();
    EXPECT_FALSE(filter.mayHold("http://h/p0.jpg"));
}
