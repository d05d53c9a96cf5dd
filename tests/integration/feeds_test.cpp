#include "Feeds.h"
#include "COraven3App.h"
#include "CacheClearing.h"
#include "LauncherProcess.h"
#include "Paths.h"
#include "SimulatorProcess.h"
#include "SkinImage.h"
#include "TempHome.h"
#include "UpdateCheck.h"
#include "Version.h"
#include "endpoints.h"
#include "platform/process.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

const QString kButtonFeedPath = "/webgame/home/api-wd-func-getWgjbBtnInfo-app-vek";
const QString kTipsFeedPath = "/webgame/home/api-wd-func-getTipsInfo-app-vek";
const QString kConfigPath = "/update/Configvek.htm";
const QString kButtonImage = "/images/feed-button.png";
const QString kTipsImage = "/images/feed-tips.png";
// A real image all the same, in the plain text the simulator's rules carry: a 3 × 2 greymap.
const QString kPlainTextImage = "P2\n3 2\n9\n0 4 9\n9 4 0\n";
const QString kErrorPage = "<html><body><h1>500 Internal Server Error</h1></body></html>\n";

QString onCommunityHost(const QString& path) {
    return "http://" + endpoints::communityHost() + path;
}

// The simulator with its bundled content, and a temporary home whose cache folder holds the
// image cache.
class SimulatorFeeds : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_simulator.start()); }

    void setButtonFeed(const QString& json) {
        m_simulator.setBehaviour("community", kButtonFeedPath, "body", json);
    }

    int requestsFor(const QString& path) const {
        int count = 0;
        for (const SimulatorRequest& request : m_simulator.requests()) {
            count += request.path.startsWith(path) ? 1 : 0;
        }
        return count;
    }

    QString imageCache() const { return m_home.filePath(".cache/Vantor/FeedImages/"); }
    QString cachedImage(const QString& name) const { return imageCache() + name; }
    // Everything in the image cache, partial copies included.
    QStringList cachedFiles() const {
        return QDir(imageCache())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    static QSize shownSize(const QString& image) {
        int width = 0;
        int height = 0;
        LoadImageFile(image, &width, &height);
        return {width, height};
    }

    TempHome m_home;
    SimulatorProcess m_simulator;
};

TEST_F(SimulatorFeeds, BothFeedsFillTheLinksAndStoreTheirImages) {
    FeedResults results;
    FetchButtonFeed(results, CanLoadImageFile);
    FetchTipsFeed(results, CanLoadImageFile);
    EXPECT_FALSE(results.buttonText.isEmpty());
    EXPECT_TRUE(results.buttonAddress.startsWith("http://"));
    EXPECT_EQ(results.showButton, 1);
    EXPECT_EQ(results.updateFlag, 1);
    EXPECT_FALSE(results.tipsText.isEmpty());
    EXPECT_TRUE(results.tipsAddress.startsWith("http://"));
    EXPECT_EQ(results.showTips, 1);
    EXPECT_EQ(results.buttonImagePath, cachedImage("feed-button.png"));
    EXPECT_EQ(results.tipsImagePath, cachedImage("feed-tips.png"));
    for (const QString& image : {results.buttonImagePath, results.tipsImagePath}) {
        EXPECT_EQ(shownSize(image), QSize(12, 12)) << image.toStdString();
    }
    EXPECT_EQ(cachedFiles(), QStringList({"feed-button.png", "feed-tips.png"}));
    // The player's alone, and nothing in the temporary folder everyone shares.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_FALSE(QFile::permissions(imageCache()) & others);
    EXPECT_TRUE(QDir(GetTempFolder()).isEmpty());
    // Only the feeds' own requests, each with the launcher's agent.
    const QList<SimulatorRequest> requests = m_simulator.requests();
    ASSERT_EQ(requests.size(), 4);
    for (const SimulatorRequest& request : requests) {
        EXPECT_EQ(request.headers.value("User-Agent"), "KIV") << request.path.toStdString();
    }
}

TEST_F(SimulatorFeeds, StoredImageIsUsedWithoutAskingAgain) {
    FeedResults first;
    FetchButtonFeed(first, CanLoadImageFile);
    ASSERT_FALSE(first.buttonImagePath.isEmpty());
    EXPECT_EQ(requestsFor(kButtonImage), 1);

    // A new image under the same name is not picked up.
    m_simulator.setBehaviour("community", kButtonImage, "body", kPlainTextImage);
    FeedResults second;
    FetchButtonFeed(second, CanLoadImageFile);
    EXPECT_EQ(second.buttonImagePath, first.buttonImagePath);
    EXPECT_EQ(requestsFor(kButtonImage), 1);
    EXPECT_EQ(shownSize(second.buttonImagePath), QSize(12, 12));
}

// The player's cache clearing takes the stored images with it, so the next start fetches them
// again and picks up what the publisher has since put under the same name.
TEST_F(SimulatorFeeds, ClearingTheCachesLetsTheNextStartFetchTheImagesAgain) {
    FeedResults first;
    FetchButtonFeed(first, CanLoadImageFile);
    FetchTipsFeed(first, CanLoadImageFile);
    ASSERT_EQ(cachedFiles(), QStringList({"feed-button.png", "feed-tips.png"}));
    m_simulator.setBehaviour("community", kButtonImage, "body", kPlainTextImage);

    ClearCaches();
    EXPECT_TRUE(cachedFiles().isEmpty()) << cachedFiles().join(", ").toStdString();

    FeedResults second;
    FetchButtonFeed(second, CanLoadImageFile);
    EXPECT_EQ(second.buttonImagePath, cachedImage("feed-button.png"));
    EXPECT_EQ(requestsFor(kButtonImage), 2);
    EXPECT_EQ(shownSize(second.buttonImagePath), QSize(3, 2));
}

TEST_F(SimulatorFeeds, ImageOutsideThePublishersDomainsIsNeverFetched) {
    // The external-login host answers there, but 127.0.0.4 is no domain of the publisher's.
    setButtonFeed(
        uR"({"status":1,"data":{"btn":"b","ico":"http://127.0.0.4:18401/elsewhere.png","show":1}})"_s);
    FeedResults results;
    FetchButtonFeed(results, CanLoadImageFile);
    EXPECT_EQ(results.buttonText, "b");
    EXPECT_TRUE(results.buttonImagePath.isEmpty());
    EXPECT_EQ(requestsFor("/elsewhere.png"), 0);

    // One already in the cache under that name is used.
    QFile cached(cachedImage("elsewhere.png"));
    ASSERT_TRUE(cached.open(QIODevice::WriteOnly));
    cached.write("cached");
    cached.close();
    FetchButtonFeed(results, CanLoadImageFile);
    EXPECT_EQ(results.buttonImagePath, cachedImage("elsewhere.png"));
}

// One way the image's answer can fail to be an image: the simulator's mode and the body it
// answers with.
struct ImageAnswerCase {
    const char* name;
    const char* mode;
    QString body;
};

void PrintTo(const ImageAnswerCase& row, std::ostream* out) {
    *out << row.name;
}

class RefusedImages : public SimulatorFeeds, public testing::WithParamInterface<ImageAnswerCase> {};

// The link still comes, without an image, and the cache holds nothing of the answer, not even
// a partial copy; so the next start asks again, and keeps and shows the image answered well.
TEST_P(RefusedImages, LeaveNothingCachedAndTheNextStartAsksAgain) {
    const ImageAnswerCase& row = GetParam();
    m_simulator.setBehaviour("community", kButtonImage, row.mode, row.body);
    FeedResults refused;
    FetchButtonFeed(refused, CanLoadImageFile);
    EXPECT_FALSE(refused.buttonText.isEmpty());
    EXPECT_TRUE(refused.buttonImagePath.isEmpty());
    EXPECT_TRUE(cachedFiles().isEmpty()) << cachedFiles().join(", ").toStdString();

    m_simulator.setBehaviour("community", kButtonImage, "normal");
    FeedResults next;
    FetchButtonFeed(next, CanLoadImageFile);
    EXPECT_EQ(next.buttonImagePath, cachedImage("feed-button.png"));
    EXPECT_EQ(cachedFiles(), QStringList{"feed-button.png"});
    EXPECT_EQ(shownSize(next.buttonImagePath), QSize(12, 12));
    EXPECT_EQ(requestsFor(kButtonImage), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RefusedImages,
    testing::Values(ImageAnswerCase{"ServerErrorPage", "500", kErrorPage},
                    // Not followed, though it points at an image: its empty body is the answer.
                    ImageAnswerCase{"RedirectsEmptyBody", "redirect", onCommunityHost(kTipsImage)},
                    ImageAnswerCase{"BytesThatAreNoImage", "body", "GIF89a, or so it says"},
                    ImageAnswerCase{"EmptyBody", "body", u""_s},
                    ImageAnswerCase{"BodyCutShort", "short", {}}),
    [](const testing::TestParamInfo<ImageAnswerCase>& info) { return std::string(info.param.name); });

// The launcher itself: its caption bar shows the links without the images its start could not
// keep, and with them once a later start has kept them.
TEST_F(SimulatorFeeds, CaptionBarShowsTheImagesALaterStartKept) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X display (Xvfb)";
    // This launcher runs from the build's program folder, which a notice would write to.
    m_simulator.setBehaviour("client", "/notice/vek.txt", "404");
    m_simulator.setBehaviour("community", kButtonImage, "500", kErrorPage);
    m_simulator.setBehaviour("community", kTipsImage, "body", "no image");
    for (const bool answeredWell : {false, true}) {
        SCOPED_TRACE(answeredWell ? "answered well" : "answered badly");
        if (answeredWell) {
            m_simulator.setBehaviour("community", kButtonImage, "normal");
            m_simulator.setBehaviour("community", kTipsImage, "normal");
        }
        LauncherProcess vek(QStringLiteral(VEK_PROGRAM_FOLDER "/vek"), {},
                            "vek.startup=true;vek.mainwindow=true");
        // Said by the login process the main window starts, once past its own fetches.
        ASSERT_FALSE(vek.diagnostic("page role for the main window", 30000).isEmpty())
            << vek.diagnostics().toStdString();
        const QStringList shown = vek.diagnostics().split('\n').filter("feed link shown");
        ASSERT_EQ(shown.size(), 2) << vek.diagnostics().toStdString();
        const QStringList names = {"feed-button.png", "feed-tips.png"};
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString image = answeredWell ? cachedImage(names[i]) : QString();
            EXPECT_TRUE(shown[i].endsWith("image \"" + image + "\"")) << shown[i].toStdString();
        }
        EXPECT_EQ(cachedFiles(),
                  answeredWell ? QStringList({"feed-button.png", "feed-tips.png"}) : QStringList())
            << cachedFiles().join(", ").toStdString();
        for (const qint64 login : processesRunningImage(QStringLiteral(VEK_PROGRAM_FOLDER "/vek"))) {
            if (login != vek.pid()) {
                terminateProcess(login);
            }
        }
    }
}

TEST_F(SimulatorFeeds, ImageNamesThatAreNoFileOfTheCacheAreIgnored) {
    for (const char* name :
         {"http://127.0.0.2:18401/images/", "http://127.0.0.2:18401/images/..", "http://127.0.0.2:18401/."}) {
        setButtonFeed(
            uR"({"status":1,"data":{"btn":"b","ico":"%1","show":1}})"_s.arg(QString::fromLatin1(name)));
        FeedResults results;
        FetchButtonFeed(results, CanLoadImageFile);
        EXPECT_EQ(results.buttonText, "b") << name;
        EXPECT_TRUE(results.buttonImagePath.isEmpty()) << name;
    }
}

// Someone else's link where the image would go, in the shared temporary folder or the cache:
// the download never writes through it, and the link is not taken for a stored image.
TEST_F(SimulatorFeeds, PlantedLinksAreNeverFollowed) {
    setButtonFeed(
        uR"({"status":1,"data":{"btn":"b","ico":"%1","show":1}})"_s.arg(onCommunityHost(kButtonImage)));
    ASSERT_TRUE(QDir().mkpath(imageCache()));
    const QString existing = m_home.filePath("victim");
    m_home.writeFile("victim", "victim");
    const QString madeThroughLink = m_home.filePath("made-through-link");
    for (const QString& target : {existing, madeThroughLink}) {
        for (const QString& folder : {GetTempFolder(), imageCache()}) {
            QFile::remove(folder + "feed-button.png");
            ASSERT_TRUE(QFile::link(target, folder + "feed-button.png"));
        }
        FeedResults results;
        FetchButtonFeed(results, CanLoadImageFile);
        EXPECT_EQ(results.buttonText, "b");
        EXPECT_TRUE(results.buttonImagePath.isEmpty() || !QFileInfo(results.buttonImagePath).isSymLink())
            << results.buttonImagePath.toStdString();
        EXPECT_EQ(m_home.readFile("victim"), "victim");
        EXPECT_FALSE(QFileInfo::exists(madeThroughLink));
        // Nor does a partial copy stay beside it.
        QStringList others = cachedFiles();
        others.removeAll("feed-button.png");
        EXPECT_TRUE(others.isEmpty()) << others.join(", ").toStdString();
    }
}

TEST_F(SimulatorFeeds, DeeplyNestedFeedsShowNothing) {
    m_simulator.setBehaviour("community", kButtonFeedPath, "body", QString(1100, u'['));
    m_simulator.setBehaviour("community", kTipsFeedPath, "body", QString(R"({"a":)").repeated(1100));
    FeedResults results;
    FetchButtonFeed(results, CanLoadImageFile);
    FetchTipsFeed(results, CanLoadImageFile);
    EXPECT_TRUE(results.buttonText.isEmpty());
    EXPECT_TRUE(results.tipsText.isEmpty());
    EXPECT_EQ(results.showButton + results.showTips + results.updateFlag, 0);
}

// In the players' code page these end in the byte 0x5C, a JSON backslash.
TEST_F(SimulatorFeeds, TextsWhoseCodePageFormEndsInABackslashArrive) {
    setButtonFeed(uR"({"status":1,"data":{"btn":"衆乗奬","show":1}})"_s);
    FeedResults results;
    FetchButtonFeed(results, CanLoadImageFile);
    EXPECT_EQ(results.buttonText, u"衆乗奬"_s);
    EXPECT_EQ(results.showButton, 1);
}

TEST_F(SimulatorFeeds, FailedFeedsLeaveEverythingEmptyAndOff) {
    for (const char* mode : {"404", "chunked", "short"}) {
        m_simulator.setBehaviour("community", kButtonFeedPath, mode);
        m_simulator.setBehaviour("community", kTipsFeedPath, mode);
        FeedResults results;
        FetchButtonFeed(results, CanLoadImageFile);
        FetchTipsFeed(results, CanLoadImageFile);
        EXPECT_TRUE(results.buttonText.isEmpty()) << mode;
        EXPECT_TRUE(results.tipsText.isEmpty()) << mode;
        EXPECT_EQ(results.showButton + results.showTips + results.updateFlag, 0) << mode;
    }
}

class RemoteConfig : public SimulatorFeeds {
protected:
    void serveConfig(const QString& text) { m_simulator.setBehaviour("client", kConfigPath, "body", text); }

    static QString storedConfig() {
        QString path;
        GetProgramFilePath(path, u"Configvek.htm");
        return path;
    }

    COraven3App m_app{{}, {}};
};

struct VersionCase {
    const char* name;
    QString config;
    bool update;
};

void PrintTo(const VersionCase& row, std::ostream* out) {
    *out << row.name;
}

class RemoteVersions : public RemoteConfig, public testing::WithParamInterface<VersionCase> {};

TEST_P(RemoteVersions, UpdateOnlyForAHigherNumber) {
    const VersionCase& row = GetParam();
    serveConfig(row.config);
    EXPECT_EQ(CheckForUpdate(m_app), row.update);
    EXPECT_FALSE(QFile::exists(storedConfig()));
}

const QString kInstalled = QString::number(Version::getVersion());
const QString kNewer = QString::number(Version::getVersion() + 1);
const QString kOlder = QString::number(Version::getVersion() - 1);

INSTANTIATE_TEST_SUITE_P(
    Configurations, RemoteVersions,
    testing::Values(VersionCase{"Newer", "[VerKey]\r\nvekVer=" + kNewer + "\r\nUpdAddr=http://h/p.zip\r\n",
                                true},
                    VersionCase{"Equal", "[VerKey]\r\nvekVer=" + kInstalled + "\r\n", false},
                    VersionCase{"Older", "[VerKey]\r\nvekVer=" + kOlder + "\r\n", false},
                    VersionCase{"Missing", "[VerKey]\r\nUpdAddr=http://h/p.zip\r\n", false},
                    VersionCase{"OtherSection", "[Other]\r\nvekVer=" + kNewer + "\r\n", false},
                    // Read as far as it is a number.
                    VersionCase{"DottedCountsItsFirstNumber", "[VerKey]\r\nvekVer=3.0.1.4\r\n", false},
                    VersionCase{"NotANumber", "[VerKey]\r\nvekVer=new\r\n", false}));

TEST_F(RemoteConfig, KeepsTheAddressAndVersionForTheUpdater) {
    serveConfig("[VerKey]\r\nvekVer=" + kNewer + "\r\nUpdAddr=http://127.0.0.1:18401/update/p.zip\r\n");
    ASSERT_TRUE(CheckForUpdate(m_app));
    EXPECT_EQ(m_app.m_remoteVersion, kNewer);
    EXPECT_EQ(m_app.m_updateAddress, "http://127.0.0.1:18401/update/p.zip");
}

TEST_F(RemoteConfig, FailedFetchesAreNoUpdateAndLeaveTheValuesEmpty) {
    for (const char* mode : {"404", "chunked", "short"}) {
        m_simulator.setBehaviour("client", kConfigPath, mode);
        EXPECT_FALSE(CheckForUpdate(m_app)) << mode;
        EXPECT_TRUE(m_app.m_remoteVersion.isEmpty()) << mode;
    }
    QFile::remove(storedConfig());
}

// A configuration is a few lines; one of a megabyte is refused on its announced length, before
// any of it is stored or read, and is no update.
TEST_F(RemoteConfig, OversizedConfigurationIsNoUpdate) {
    QString padding;
    for (int line = 0; padding.size() < 1024 * 1024; ++line) {
        padding += "key" + QString::number(line) + "=" + QString(60, u'p') + "\r\n";
    }
    serveConfig("[VerKey]\r\nvekVer=" + kNewer + "\r\nUpdAddr=http://h/p.zip\r\n[Padding]\r\n" + padding);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(CheckForUpdate(m_app));
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_TRUE(m_app.m_remoteVersion.isEmpty());
    EXPECT_FALSE(QFile::exists(storedConfig()));
}

TEST(UpdaterStart, MissingProgramIsReportedWithItsErrorAndOffersHelp) {
    // The test program's folder has no updater beside it.
    COraven3App app{{}, {}};
    app.m_updateAddress = "http://127.0.0.1:18401/update/p.zip";
    app.m_remoteVersion = "3014";
    for (const int answer : {6, 7}) {
        QStringList asked;
        QStringList opened;
        const UpdaterFailureUi ui{[&](const QString& text, const QString& caption, int type,
                                      const QString& button1, const QString& button2) {
                                      asked << text << caption << QString::number(type) << button1 << button2;
                                      return answer;
                                  },
                                  [&](const QString& address) {
                                      opened << address;
                                      return true;
                                  }};
        EXPECT_FALSE(StartUpdater(app, ui));
        EXPECT_EQ(asked, QStringList({u"更新程序启动失败[2]"_s, "Vektra", "4", u"确定"_s, u"查看帮助"_s}));
        // Only the second button, "查看帮助", opens the help page.
        EXPECT_EQ(opened, answer == 7 ? QStringList{endpoints::updateHelpPage()} : QStringList{});
    }
}

}  // namespace
