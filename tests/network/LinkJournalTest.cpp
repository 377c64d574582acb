// SPDX-License-Identifier: GPL-3.0-or-later
// The record each end keeps of a link: what a rejoin must send again, and when to ack.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CLinkJournal.h"

namespace {

CLinkJournal::Bytes Msg(const std::string& text) {
    return std::make_shared<const std::vector<uint8_t>>(text.begin(), text.end());
}

std::vector<std::string> Kept(const CLinkJournal& j) {
    std::vector<std::string> out;
    for (const CLinkJournal::Entry& e : j.Unacknowledged()) out.emplace_back(e.bytes->begin(), e.bytes->end());
    return out;
}

TEST(LinkJournalTest, AnAckLetsGoWhatEachChannelHasAndKeepsTheRestInTheOrderSent) {
    CLinkJournal j;
    j.Acknowledged({0, 0});  // the other end keeps a record too
    for (const auto& [channel, text] :
         std::vector<std::pair<uint8_t, std::string>>{{1, "s0"}, {0, "c0"}, {1, "s1"}, {0, "c1"}, {1, "s2"}})
        j.Sent(channel, Msg(text));
    // Channel 1's first two arrived, channel 0's none: what is kept interleaves as sent.
    j.Acknowledged({0, 2});
    EXPECT_EQ(Kept(j), (std::vector<std::string>{"c0", "c1", "s2"}));
    j.Acknowledged({1, 2});
    EXPECT_EQ(Kept(j), (std::vector<std::string>{"c1", "s2"}));
    j.Acknowledged({1, 1});  // an older ack gives nothing back
    EXPECT_EQ(Kept(j), (std::vector<std::string>{"c1", "s2"}));
    j.Acknowledged({2, 3});
    EXPECT_TRUE(j.Unacknowledged().empty());
}

TEST(LinkJournalTest, NumbersThatWrapStillCountAsArrived) {
    CLinkJournal j;
    j.Acknowledged({0, 0});
    for (uint32_t i = 0; i < 3; ++i) j.Sent(0, Msg("m" + std::to_string(i)));
    j.Acknowledged({0xFFFFFFFFu, 0});  // a count from just before the wrap: none arrived
    EXPECT_EQ(Kept(j).size(), 3u);
    j.Acknowledged({2, 0});
    EXPECT_EQ(Kept(j), (std::vector<std::string>{"m2"}));
}

TEST(LinkJournalTest, WhatIsKeptIsBounded) {
    CLinkJournal older;  // never acknowledges: only the last few are kept
    for (int i = 0; i < 200; ++i) older.Sent(1, Msg(std::to_string(i)));
    EXPECT_EQ(Kept(older).size(), CLinkJournal::MAX_KEPT_UNACKNOWLEDGED_PEER);
    EXPECT_EQ(Kept(older).back(), "199");

    CLinkJournal quiet;  // acknowledged once, then silent: a megabyte at most
    quiet.Acknowledged({0, 0});
    const std::string kb(1024, 'x');
    for (int i = 0; i < 2000; ++i) quiet.Sent(1, Msg(kb));
    EXPECT_EQ(Kept(quiet).size(), CLinkJournal::MAX_KEPT_BYTES / kb.size());
    quiet.Sent(7, Msg("no such channel"));
    EXPECT_EQ(Kept(quiet).size(), CLinkJournal::MAX_KEPT_BYTES / kb.size());
}

TEST(LinkJournalTest, AnAckIsDueOnlyForSomethingNewAndAtMostEveryInterval) {
    CLinkJournal j;
    EXPECT_FALSE(j.AckDue(1000));  // nothing received yet
    j.Received(0);
    j.Received(1);
    j.Received(9);  // not a channel
    EXPECT_TRUE(j.AckDue(1000));
    EXPECT_EQ(j.ReceivedCounts(), (CLinkJournal::Counts{1, 1}));
    j.Received(1);
    EXPECT_FALSE(j.AckDue(1000 + CLinkJournal::ACK_INTERVAL_MS - 1));
    EXPECT_TRUE(j.AckDue(1000 + CLinkJournal::ACK_INTERVAL_MS));
    EXPECT_FALSE(j.AckDue(10000));
}

TEST(LinkJournalTest, SignalsReadBackAndAnythingElseIsNone) {
    CLinkJournal::Counts counts{};
    for (const auto kind : {CLinkJournal::Kind::Ack, CLinkJournal::Kind::Resume}) {
        const std::vector<uint8_t> b = CLinkJournal::Build(kind, {7, 0x01020304});
        EXPECT_EQ(CLinkJournal::Parse(b.data(), b.size(), counts), kind);
        EXPECT_EQ(counts, (CLinkJournal::Counts{7, 0x01020304}));
        std::vector<uint8_t> longer = b;
        longer.push_back(0);
        EXPECT_EQ(CLinkJournal::Parse(longer.data(), longer.size(), counts), CLinkJournal::Kind::None);
        EXPECT_EQ(CLinkJournal::Parse(b.data(), b.size() - 1, counts), CLinkJournal::Kind::None);
    }
    const std::vector<uint8_t> token = {'M', 'I', 'V', 'T', 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(CLinkJournal::Parse(token.data(), token.size(), counts), CLinkJournal::Kind::None);
    EXPECT_EQ(CLinkJournal::Parse(nullptr, 12, counts), CLinkJournal::Kind::None);
}

}  // namespace
