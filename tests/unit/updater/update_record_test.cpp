/*
 * Records one failed update for a game and a program folder, then checks when a later announcement
 * is held back. It is held only when version, address and folder all match, from the moment of
 * failure until kFailedUpdateHoldBack has passed. Records for different games share one settings
 * file and are cleared one game at a time by Forget. The default path lies under the temporary
 * home, and writing reports failure when the file cannot be created.
 */
#include "UpdateRecord.h"

#include "TempHome.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

// The announcement that failed: a version and the address it came from.
const UpdateAnnouncement kFailed{u"30001004"_s, u"http://127.0.0.1:18401/update/vek-30001004.zip"_s};
// Set in UTC, so the checks do not depend on the local time zone.
const QDateTime kFailedAt(QDate(2026, 12, 15), QTime(20, 0), Qt::UTC);

struct HoldCase {
    const char* name;
    UpdateAnnouncement announcement;
    QString folder;
    qint64 secondsLater;
    bool heldBack;
};

void PrintTo(const HoldCase& row, std::ostream* out) {
    *out << row.name;
}

class UpdateRecordTest : public testing::TestWithParam<HoldCase> {
protected:
    // The same path that UpdateRecord::DefaultFilePath gives under the temporary home, as a later
    // test checks.
    QString file() const { return m_home.filePath(".local/share/Vantor/Halvard/Update.ini"); }
    TempHome m_home;
};

TEST_P(UpdateRecordTest, HoldsBackOnlyTheSameAnnouncementInTheSameFolderForAWhile) {
    // Every row starts from this one failure, recorded for "vek" in "/games/vek/".
    ASSERT_TRUE(
        UpdateRecord(file(), u"vek"_s, u"/games/vek/"_s).RememberFailure(kFailed, u"download"_s, kFailedAt));
    const HoldCase& row = GetParam();
    const std::optional<RememberedFailure> held =
        UpdateRecord(file(), u"vek"_s, row.folder)
            .HoldsBack(row.announcement, kFailedAt.addSecs(row.secondsLater));
    // When held back, the result carries the recorded time and reason, not the time of the check.
    ASSERT_EQ(held.has_value(), row.heldBack);
    if (held) {
        EXPECT_EQ(held->at, kFailedAt);
        EXPECT_EQ(held->reason, u"download"_s);
    }
}

// kFailedUpdateHoldBack is converted to whole seconds so it can be compared with secondsLater.
constexpr qint64 kHoldBack = std::chrono::seconds(kFailedUpdateHoldBack).count();

// The hold runs from 0 up to but not including kHoldBack seconds; any negative offset lies outside
// it.
INSTANTIATE_TEST_SUITE_P(
    Announcements, UpdateRecordTest,
    testing::Values(HoldCase{"SameAtOnce", kFailed, u"/games/vek/"_s, 0, true},
                    HoldCase{"SameAnHourLater", kFailed, u"/games/vek/"_s, 3600, true},
                    HoldCase{"SameJustBeforeTheEnd", kFailed, u"/games/vek/"_s, kHoldBack - 1, true},
                    HoldCase{"SameOnceTheTimeIsUp", kFailed, u"/games/vek/"_s, kHoldBack, false},
                    HoldCase{"NewerVersion", {u"30001005"_s, kFailed.address}, u"/games/vek/"_s, 60, false},
                    HoldCase{"SameVersionElsewhere",
                             {kFailed.version, u"http://127.0.0.1:18401/update/vek-30001004-fixed.zip"_s},
                             u"/games/vek/"_s,
                             60,
                             false},
                    HoldCase{"AnotherCopyOfTheProgram", kFailed, u"/opt/other/vek/"_s, 60, false},
                    // A clock set back since: the failure holds nothing back rather than for ever.
                    HoldCase{"ClockSetBack", kFailed, u"/games/vek/"_s, -3600, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Both games share one file and one folder, and forgetting one leaves the other's failure in
// place.
TEST(UpdateRecord, ForgottenAfterAGoodUpdateAndKeptPerGame) {
    const TempHome home;
    const QString file = home.filePath(".local/share/Vantor/Halvard/Update.ini");
    UpdateRecord vek(file, u"vek"_s, u"/games/vek/"_s);
    UpdateRecord other(file, u"other"_s, u"/games/vek/"_s);
    ASSERT_TRUE(vek.RememberFailure(kFailed, u"install: replace"_s, kFailedAt));
    ASSERT_TRUE(other.RememberFailure(kFailed, u"download"_s, kFailedAt));
    vek.Forget();
    EXPECT_FALSE(vek.HoldsBack(kFailed, kFailedAt));
    EXPECT_TRUE(other.HoldsBack(kFailed, kFailedAt));
}

TEST(UpdateRecord, NothingRecordedHoldsNothingBack) {
    const TempHome home;
    EXPECT_FALSE(UpdateRecord(UpdateRecord::DefaultFilePath(), u"vek"_s, u"/games/vek/"_s)
                     .HoldsBack(kFailed, kFailedAt));
    EXPECT_EQ(UpdateRecord::DefaultFilePath(), home.filePath(".local/share/Vantor/Halvard/Update.ini"));
}

TEST(UpdateRecord, UnwritableRecordSaysSo) {
    const TempHome home;
    // A plain file where a folder of the path belongs makes creating the record file fail.
    home.writeFile(".local/share/Vantor", "a file where the data folder belongs");
    EXPECT_FALSE(UpdateRecord(UpdateRecord::DefaultFilePath(), u"vek"_s, u"/games/vek/"_s)
                     .RememberFailure(kFailed, u"x"_s, kFailedAt));
}

}  // namespace
