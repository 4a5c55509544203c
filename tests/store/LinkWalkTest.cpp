// The record of a sort's link walk, and its finishing at the recovery of
// the folder.

#include "store/LinkWalk.h"

#include "store/FolderRecovery.h"

#include "platform/Files.h"
#include "store/CatalogFiles.h"
#include "store/CatalogSession.h"
#include "store/CatalogSettings.h"
#include "store/Records.h"
#include "store/SwitchOver.h"
#include "support/CatalogFixture.h"
#include "support/TempDir.h"
#include "support/TestState.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <unistd.h>

namespace qiv {
namespace {

using test::CatalogFixture;
using test::TempProgramDir;

TEST(LinkWalkRecordTest, RoundTripsAndRefusesEveryCutAndAChangedByte)
{
    const LinkWalkRecord record {"BOOKS", {3, 1, 2}};
    const std::string bytes = encodeLinkWalk(record);
    LinkWalkRecord back;
    ASSERT_TRUE(decodeLinkWalk(bytes, back));
    EXPECT_EQ(back.catalog, "BOOKS");
    EXPECT_EQ(back.order, record.order);
    for (size_t n = 0; n < bytes.size(); ++n)
        EXPECT_FALSE(decodeLinkWalk(bytes.substr(0, n), back)) << "cut at " << n;
    std::string changed = bytes;
    changed[changed.size() - 6] ^= 1;
    EXPECT_FALSE(decodeLinkWalk(changed, back));
}

class LinkWalkRecoveryTest : public ::testing::Test
{
protected:
    LinkWalkRecoveryTest()
    {
        cat.setField(0, "Title", 10);
        EXPECT_TRUE(cat.write({cat.entry({"C"}), cat.entry({"A"}), cat.entry({"B"})}, st.catalog));
        st.catalog.DataDir = dir.path();
    }

    // Each entry's links, "prev>next", in number order.
    std::vector<std::string> links() const
    {
        FieldDefs fields;
        CatalogHeader header;
        EXPECT_TRUE(ReadCatalogFormat(dir.path(), "BOOKS", fields, header));
        const int no = files::freeFile();
        EXPECT_EQ(files::open(no, cat.datPath(), files::Input), 0);
        std::vector<std::string> out;
        EntryRecord e;
        for (int32_t r = 1; r <= header.EntryCount && ReadEntry(e, header, r, no); ++r)
            out.push_back(std::to_string(e.PrevRec) + ">" + std::to_string(e.NextRec));
        files::close(no);
        return out;
    }

    TempProgramDir dir;
    test::TestState st;
    CatalogFixture cat {dir.path(), "BOOKS", {}};
};

// A sort killed during its walk: the record is there, the links are half
// written and the catalogue is marked unsorted. The recovery makes every
// link, marks the catalogue sorted from the first entry of the order to its
// last, removes the record and says what it finished.
TEST_F(LinkWalkRecoveryTest, AWalkCutShortIsFinishedFromTheRecord)
{
    ASSERT_TRUE(WriteLinkWalkRecord(dir.path(), LinkWalkRecord {"BOOKS", {2, 3, 1}}));
    const FolderRecovery done = RecoverFolder(dir.path());
    EXPECT_EQ(done.finished, std::vector<std::string> {"Sort of catalog BOOKS"});
    EXPECT_EQ(recoveryMessage(done), "Sort of catalog BOOKS was cut short; it has now been finished.");
    EXPECT_EQ(links(), (std::vector<std::string> {"3>1", "2>3", "2>1"}));
    CatalogSettings settings;
    ASSERT_TRUE(ReadCatalogSettings(st.catalog, "BOOKS", settings));
    EXPECT_EQ(settings.Sorted, 1);
    EXPECT_EQ(settings.FirstRec, 2);
    EXPECT_EQ(settings.LastRec, 1);
    EXPECT_NE(::access(LinkWalkRecordPath(dir.path(), "BOOKS").c_str(), F_OK), 0);
    EXPECT_TRUE(recoveryMessage(RecoverFolder(dir.path())).empty());
}

// A record that does not hold each entry once, or names a catalogue that
// is not there, is never applied: it is set aside and said.
TEST_F(LinkWalkRecoveryTest, ARecordThatDoesNotFitItsCatalogueIsSetAside)
{
    const auto before = links();
    for (const LinkWalkRecord& bad : {LinkWalkRecord {"BOOKS", {2, 2, 1}}, LinkWalkRecord {"BOOKS", {1, 2}},
             LinkWalkRecord {"BOOKS", {1, 2, 4}}, LinkWalkRecord {"COINS", {1}}}) {
        ASSERT_TRUE(WriteLinkWalkRecord(dir.path(), bad));
        const FolderRecovery done = RecoverFolder(dir.path());
        ASSERT_EQ(done.setAside.size(), 1u) << bad.catalog;
        EXPECT_TRUE(done.finished.empty());
        EXPECT_EQ(::access((LinkWalkRecordPath(dir.path(), bad.catalog) + ".BAD").c_str(), F_OK), 0);
        ::unlink((LinkWalkRecordPath(dir.path(), bad.catalog) + ".BAD").c_str());
        EXPECT_EQ(links(), before);
    }
}

// A record is applied only to the catalogue it is named after, and only
// when it is exactly as long as one for that catalogue: a record under
// BOOKS naming another catalogue, and a vast file under the record's name,
// are set aside at once (the vast one without being read), and the other
// catalogue is not touched.
TEST_F(LinkWalkRecoveryTest, ARecordIsAppliedOnlyToTheCatalogueItIsNamedAfter)
{
    CatalogFixture victim {dir.path(), "VICTIM", {}};
    const std::string victimDat = TempProgramDir::readFile(dir.file("VICTIM.DAT"));
    const std::string victimSet = TempProgramDir::readFile(dir.file("VICTIM.SET"));
    TempProgramDir::writeFile(dir.file("BOOKS.LWK"), encodeLinkWalk(LinkWalkRecord {"VICTIM", {3, 2, 1}}));
    const FolderRecovery forged = RecoverFolder(dir.path());
    ASSERT_EQ(forged.setAside.size(), 1u) << recoveryMessage(forged);
    EXPECT_TRUE(forged.finished.empty());
    EXPECT_EQ(forged.setAside[0].find("VICTIM"), std::string::npos) << "nothing of the record is quoted";
    EXPECT_EQ(TempProgramDir::readFile(dir.file("VICTIM.DAT")), victimDat);
    EXPECT_EQ(TempProgramDir::readFile(dir.file("VICTIM.SET")), victimSet);
    ::unlink(dir.file("BOOKS.LWK.BAD").c_str());

    const int fd = ::open(dir.file("BOOKS.LWK").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t {256} << 20), 0); // sparse: nothing on the disk
    ::close(fd);
    const auto before = links();
    const FolderRecovery vast = RecoverFolder(dir.path());
    ASSERT_EQ(vast.setAside.size(), 1u) << recoveryMessage(vast);
    EXPECT_EQ(::access(dir.file("BOOKS.LWK.BAD").c_str(), F_OK), 0);
    EXPECT_EQ(links(), before);
}

} // namespace
} // namespace qiv
