/*
 * Tests the listing of module files in a folder and the random choice among them. The files hold a
 * single byte, so listing has to go by name alone, and the picker draws from a generator seeded
 * with a constant.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>

#include "CMusicPicker.h"
#include "CRandom.h"
#include "SoundTestFiles.h"

namespace {

TEST(MusicPicker, ListsOnlyModuleFilesSortedWithoutCase) {
    CTempFolder media;
    for (const char* name :
         {"b.XM", "a.mo3", "C.it", "d.s3m", "e.mod", "fx1.wav", "notes.txt", "mo3", "song.xm.bak"})
        media.Write(name, "x");
    // A folder is left out even when its name ends like a module's.
    mkdir(media.File("folder.xm").c_str(), 0755);
    const std::vector<std::string> expected = {"a.mo3", "b.XM", "C.it", "d.s3m", "e.mod"};
    EXPECT_EQ(CMusicPicker::ListModuleFiles(media.path), expected);
    EXPECT_TRUE(CMusicPicker::ListModuleFiles(media.File("missing")).empty());
}

TEST(MusicPicker, NeverTheSamePieceTwiceInARowYetEveryPieceInTurn) {
    CTempFolder media;
    for (const char* name : {"a.xm", "b.xm", "c.xm"}) media.Write(name, "x");
    CRandom random(99);
    CMusicPicker picker(random);
    std::set<std::string> heard;
    std::string previous;
    for (int i = 0; i < 200; ++i) {
        const std::string now = picker.Pick(media.path);
        // As previous starts empty, the first round also proves that a name came back.
        ASSERT_NE(now, previous);
        heard.insert(now);
        previous = now;
    }
    EXPECT_EQ(heard.size(), 3u);
}

TEST(MusicPicker, EmptyFolderGivesNoname) {
    CTempFolder media;
    CRandom random(1);
    CMusicPicker picker(random);
    EXPECT_EQ(picker.Pick(media.path), "noname");
    EXPECT_EQ(picker.LastIndex(), -1);
}

}  // namespace
