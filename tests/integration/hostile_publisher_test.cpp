// The publisher at its worst: every request the launcher and the updater make, against every
// way an answer can go wrong on the wire. Each request ends within its bounded wait, at once
// unless the answer keeps it waiting, takes only what arrived whole, and leaves nothing
// half-written behind.
#include "BuildSettings.h"
#include "COraven3App.h"
#include "FeedResults.h"
#include "Feeds.h"
#include "HttpFetch.h"
#include "Journey.h"
#include "PackageDownload.h"
#include "Paths.h"
#include "Signing.h"
#include "SimulatorProcess.h"
#include "SkinImage.h"
#include "Statistics.h"
#include "TempHome.h"
#include "UpdateCheck.h"
#include "Version.h"
#include "WaitUntil.h"
#include "endpoints.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string_view>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

const QString kButtonFeedPath = u"/webgame/home/api-wd-func-getWgjbBtnInfo-app-vek"_s;
const QString kTipsFeedPath = u"/webgame/home/api-wd-func-getTipsInfo-app-vek"_s;
const QString kConfigPath = u"/update/Configvek.htm"_s;
const QString kStatisticPath = u"/active.htm"_s;
const QString kNoticePath = u"/notice/vek.txt"_s;
const QString kPicturePath = u"/notice/picture.png"_s;
const QString kPackagePath = u"/update/p.zip"_s;
// The package whose manifest misbehaves.
const QString kSignedPackagePath = u"/update/q.zip"_s;
const QString kButtonImagePath = u"/images/feed-button.png"_s;
const QString kTipsImagePath = u"/images/feed-tips.png"_s;
// ASCII, as the simulator's rules carry their bodies as JSON text, and an image all the same: a
// plain-text greymap, which a feed's image must decode as.
const QByteArray kImage = "P2\n40 40\n9\n" + QByteArray("4 ").repeated(40 * 40);
const QByteArray kPackage = "PK\x03\x04" + QByteArray(20000, 'p');
const QString kNotice = u"notice text"_s;
// How much longer than its bounded wait a request may take to give up, and how long a request
// whose answer ends or fails on its own terms may take at all.
constexpr auto kMargin = 3s;
constexpr auto kPrompt = 5s;

// What one request did: whether it took the answer as whole, and the files it left that must
// not be there.
struct Outcome {
    bool taken = false;
    QStringList halfWritten;
};

QString withHost(const QString& scheme, const char* host, const QString& path) {
    return scheme + "://" + QString::fromLatin1(host) + path;
}

// What the publisher's misbehaving answers hold when they arrive whole, and the scheme of the
// addresses the publisher chooses (images, the notice picture, the package); the program's own
// addresses are fixed http:// ones.
struct Answers {
    QString scheme = u"http"_s;
    QByteArray image = kImage;
    QByteArray package = kPackage;
};

// One request as the program makes it: the simulator path it asks for, the role serving it,
// its bounded wait and the real code that makes it.
struct Request {
    QString name;
    QString role;
    QString path;
    std::chrono::seconds bound;
    std::function<Outcome(const Answers& answers)> make;
};

class HostilePublisher : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_simulator.start());
        ASSERT_TRUE(QDir().mkpath(m_downloads));
        m_home.writeFile("published.zip", kPackage);
        m_manifest = SignedManifestOf(m_home.filePath("published.zip"), Version::getVersion() + 1,
                                      readAll(QStringLiteral(VEK_DEMO_SIGNING_KEY)).trimmed());
        ASSERT_FALSE(m_manifest.isEmpty());
    }

    // The publisher's answers when nothing misbehaves: the bytes every request expects.
    void serveWholeAnswers(const QString& scheme) {
        m_simulator.reset();
        m_bodies.clear();
        const QString newer = QString::number(Version::getVersion() + 1);
        const QString package = withHost(scheme, build_settings::clientHost, kPackagePath);
        serve("client", kConfigPath, "[VerKey]\r\nvekVer=" + newer + "\r\nUpdAddr=" + package + "\r\n");
        for (const auto& [path, text, image] : {std::tuple{kButtonFeedPath, u"b"_s, kButtonImagePath},
                                                {kTipsFeedPath, u"t"_s, kTipsImagePath}}) {
            serve("community", path,
                  uR"({"status":1,"data":{"btn":"%1","url":"%2","ico":"%3","show":1}})"_s.arg(
                      text, withHost(u"http"_s, build_settings::communityHost, u"/"_s),
                      withHost(scheme, build_settings::communityHost, image)));
            serve("community", image, QString::fromLatin1(kImage));
        }
        serve("client", kStatisticPath, "ok");
        serve("client", kNoticePath, kNotice);
        serve("client", kPicturePath, QString::fromLatin1(kImage));
        for (const QString& path : {kPackagePath, kSignedPackagePath}) {
            serve("client", path, QString::fromLatin1(kPackage));
            serve("client", path + ".manifest", QString::fromLatin1(manifest()));
        }
        // A stored image would be used without asking again.
        QDir(imageCache()).removeRecursively();
    }

    void serve(const QString& role, const QString& path, const QString& body) {
        m_simulator.setBehaviour(role, path, "body", body);
        m_bodies.insert(role + path, body);
    }

    // The same answer, spoilt the way `mode` says.
    void misbehave(const Request& request, const char* mode) {
        m_simulator.setBehaviour(request.role, request.path, mode,
                                 m_bodies.value(request.role + request.path));
    }

    QString imageCache() const { return m_home.filePath(".cache/Vantor/FeedImages/"); }

    // The package's manifest, signed with the demo key the build trusts, bringing the version
    // the configuration announces.
    QByteArray manifest() const { return m_manifest; }

    // A feed's image, fetched the way start-up fetches it: only a whole one is kept, under its
    // own name in the cache, and no partial copy stays there or in the temporary folder.
    Outcome feedImage(void (*fetch)(FeedResults&, const DecodesAsImage&), QString FeedResults::*image,
                      const QString& name, const QByteArray& whole) const {
        FeedResults results;
        fetch(results, CanLoadImageFile);
        Outcome outcome;
        const QString cached = imageCache() + name;
        outcome.taken = !(results.*image).isEmpty();
        if (QFile::exists(cached) && readAll(cached) != whole) {
            outcome.halfWritten << cached;
        }
        for (const QString& folder : {imageCache(), GetTempFolder()}) {
            for (const QString& left : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
                if (left.contains(name) && folder + left != cached) {
                    outcome.halfWritten << folder + left;
                }
            }
        }
        QFile::remove(cached);
        return outcome;
    }

    static QByteArray readAll(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A package and its manifest, fetched the way the updater fetches them: a package that did
    // not arrive whole is no package, and what stays of it is the start of the package, kept
    // with what the next try needs to continue it; a manifest is written only whole.
    Outcome package(const QString& address, const QString& zip) const {
        std::atomic<bool> cancel{false};
        DownloadRequest request;
        request.address = address;
        request.zipPath = zip;
        request.publicKeyHex = build_settings::updatePublicKey;
        request.announcedVersion = Version::getVersion() + 1;
        Outcome outcome;
        outcome.taken = DownloadPackage(request, cancel) == DownloadFailure::None;
        const QByteArray kept = readAll(zip);
        if (outcome.taken ? kept != kPackage
                          : QFile::exists(zip) &&
                                (!kPackage.startsWith(kept) || !QFile::exists(ResumeStatePathFor(zip)))) {
            outcome.halfWritten << zip;
        }
        if (QFile::exists(ManifestPathFor(zip)) && readAll(ManifestPathFor(zip)) != manifest()) {
            outcome.halfWritten << ManifestPathFor(zip);
        }
        for (const QString& file : {zip, ManifestPathFor(zip), ResumeStatePathFor(zip)}) {
            QFile::remove(file);
        }
        return outcome;
    }

    // The requests whose answers misbehave together; the images, the notice picture, the
    // package and its manifest come second, once the feeds and the configuration that name
    // them answer whole.
    std::vector<Request> firstRequests() {
        return {
            {"configuration", "client", kConfigPath, 10s,
             [](const Answers&) {
                 COraven3App app{{}, {}};
                 Outcome outcome{CheckForUpdate(app), {}};
                 QString stored;
                 GetProgramFilePath(stored, u"Configvek.htm");
                 if (QFile::exists(stored)) {
                     outcome.halfWritten << stored;
                 }
                 return outcome;
             }},
            {"button feed", "community", kButtonFeedPath, 10s,
             [](const Answers&) {
                 FeedResults results;
                 FetchButtonFeed(results, CanLoadImageFile);
                 return Outcome{results.buttonText == "b", {}};
             }},
            {"tips feed", "community", kTipsFeedPath, 10s,
             [](const Answers&) {
                 FeedResults results;
                 FetchTipsFeed(results, CanLoadImageFile);
                 return Outcome{results.tipsText == "t", {}};
             }},
            {"statistics", "client", kStatisticPath, 10s,
             [](const Answers&) {
                 return Outcome{HttpSendGet(PortalStatisticAddress(1)), {}};
             }},
            {"notice", "client", kNoticePath, 10s,
             [](const Answers&) {
                 QString text;
                 return Outcome{HttpGetShortText(endpoints::notice(), text, 1024) && text == kNotice, {}};
             }},
        };
    }

    std::vector<Request> secondRequests() {
        return {
            {"button image", "community", kButtonImagePath, 30s,
             [this](const Answers& answers) {
                 return feedImage(FetchButtonFeed, &FeedResults::buttonImagePath, "feed-button.png",
                                  answers.image);
             }},
            {"tips image", "community", kTipsImagePath, 30s,
             [this](const Answers& answers) {
                 return feedImage(FetchTipsFeed, &FeedResults::tipsImagePath, "feed-tips.png", answers.image);
             }},
            {"notice picture", "client", kPicturePath, 30s,
             [this](const Answers& answers) {
                 // What arrived of a picture may stay in its file: only the result says it is whole.
                 const QString file = m_downloads + "/picture.png";
                 const bool taken = HttpDownloadFile(
                     withHost(answers.scheme, build_settings::clientHost, kPicturePath), file);
                 Outcome outcome{taken, {}};
                 if (taken && readAll(file) != answers.image) {
                     outcome.halfWritten << file;
                 }
                 return outcome;
             }},
            // Waits for the package as long as bytes keep coming; a stalled one ends at the
            // transfer's idle time.
            {"package", "client", kPackagePath, 30s,
             [this](const Answers& answers) {
                 return package(withHost(answers.scheme, build_settings::clientHost, kPackagePath),
                                m_downloads + "/p.zip");
             }},
            {"manifest", "client", kSignedPackagePath + ".manifest", 30s,
             [this](const Answers& answers) {
                 return package(withHost(answers.scheme, build_settings::clientHost, kSignedPackagePath),
                                m_downloads + "/q.zip");
             }},
        };
    }

    TempHome m_home;
    SimulatorProcess m_simulator;
    QString m_downloads = m_home.filePath("downloads");
    QByteArray m_manifest;
    QMap<QString, QString> m_bodies;
};

// One way of misbehaving: the simulator's mode, the requests that still take their answer,
// whether the answer keeps a request waiting rather than ending it at once, and what a whole
// answer then holds.
struct Misbehaviour {
    const char* mode;
    QSet<QString> taken;
    bool keepsWaiting = false;
    Answers answers = {};
};

const QSet<QString> kEveryRequest = {"configuration", "button feed",  "tips feed",  "statistics",
                                     "notice",        "button image", "tips image", "notice picture",
                                     "package",       "manifest"};
// The statistics request only sends: any answer head will do.
const QSet<QString> kHeadOnly = {"statistics"};

TEST_F(HostilePublisher, EveryRequestEndsInTimeTakingOnlyWholeAnswersAndLeavesNothingHalfWritten) {
    const Misbehaviour rows[] = {
        {"normal", kEveryRequest},
        {"404", kHeadOnly},
        // Only a 404 is a failed status: a server error's body is read as any other, but a feed's
        // image is kept only from a 200, and the updater takes its manifest and its package only
        // from a 200.
        {"500", kEveryRequest - QSet<QString>{"button image", "tips image", "package", "manifest"}},
        {"no-length", kHeadOnly},
        {"chunked", kHeadOnly},
        {"short", kHeadOnly},
        {"endless", kHeadOnly},
        {"slow", kEveryRequest, true},
        {"huge", kHeadOnly},
        {"past-32-bits", kHeadOnly},
        {"stall-in-body", kHeadOnly, true},
        // A redirect is not followed by the launcher: its empty body is the answer, whole. The
        // notice picture takes it as it is; texts find nothing in it, and a feed's image is kept
        // only from a 200. The updater follows a few redirects, then gives up.
        {"redirect-loop", {"statistics", "notice picture"}, false, {u"http"_s, {}, {}}},
        {"reset", {}},
        {"garbage", {}},
        // The program speaks only http: the publisher's https addresses are refused without a
        // handshake, and its own addresses never meet one.
        {"tls-stall",
         {"configuration", "button feed", "tips feed", "statistics", "notice"},
         false,
         {u"https"_s, kImage, kPackage}},
    };
    for (const Misbehaviour& row : rows) {
        SCOPED_TRACE(row.mode);
        for (const std::vector<Request>& phase : {firstRequests(), secondRequests()}) {
            serveWholeAnswers(row.answers.scheme);
            if (std::string_view(row.mode) != "normal") {
                for (const Request& request : phase) {
                    misbehave(request, row.mode);
                }
            }
            // Side by side, as start-up's requests never wait for each other's failures.
            std::vector<std::future<std::pair<Outcome, std::chrono::milliseconds>>> running;
            for (const Request& request : phase) {
                running.push_back(std::async(std::launch::async, [&request, &row] {
                    QElapsedTimer clock;
                    clock.start();
                    const Outcome outcome = request.make(row.answers);
                    return std::pair{outcome, std::chrono::milliseconds(clock.elapsed())};
                }));
            }
            for (std::size_t i = 0; i < phase.size(); ++i) {
                const Request& request = phase[i];
                SCOPED_TRACE(request.name.toStdString());
                const auto [outcome, took] = running[i].get();
                EXPECT_EQ(outcome.taken, row.taken.contains(request.name));
                EXPECT_TRUE(outcome.halfWritten.isEmpty()) << outcome.halfWritten.join(", ").toStdString();
                EXPECT_LE(took, (row.keepsWaiting ? request.bound : kPrompt) + kMargin);
            }
        }
    }
}

// The launcher itself, started while the requests of its start-up misbehave: the player still
// gets the main window and logs in, and the notice's request comes and goes. Each way of
// misbehaving meets some request in one of the three starts. The configuration is asked for only
// when the button feed arrives whole and says so, and its image with it.
struct HostileStartCase {
    const char* name;
    const char* buttonFeed;  // "normal": whole, asking for the update check
    const char* configuration;
    const char* buttonImage;
    const char* tipsFeed;
    const char* notice;
    const char* statistics;
};

void PrintTo(const HostileStartCase& c, std::ostream* out) {
    *out << c.name;
}

class HostileStart : public Journey, public testing::WithParamInterface<HostileStartCase> {
protected:
    int requestsStartingWith(const QString& path) const {
        int count = 0;
        for (const SimulatorRequest& request : m_simulator.requests()) {
            count += request.path.startsWith(path) ? 1 : 0;
        }
        return count;
    }
};

TEST_P(HostileStart, ThePlayerStillLogsIn) {
    const HostileStartCase& c = GetParam();
    const QString image = withHost(u"http"_s, build_settings::communityHost, kButtonImagePath);
    // Whole, these answers change nothing: the installed version, a notice that is none.
    const std::tuple<QString, QString, const char*, QString> requests[] = {
        {"community", kButtonFeedPath, c.buttonFeed,
         uR"({"status":1,"data":{"btn":"b","url":"%1","ico":"%2","update":"1","show":1}})"_s.arg(
             withHost(u"http"_s, build_settings::communityHost, u"/"_s), image)},
        {"client", kConfigPath, c.configuration,
         "[VerKey]\r\nvekVer=" + QString::number(Version::getVersion()) + "\r\n"},
        {"community", kButtonImagePath, c.buttonImage, QString::fromLatin1(kImage)},
        {"community", kTipsFeedPath, c.tipsFeed, R"({"status":0})"},
        {"client", kNoticePath, c.notice, "no notice"},
        {"client", kStatisticPath, c.statistics, "ok"},
    };
    for (const auto& [role, path, mode, body] : requests) {
        m_simulator.setBehaviour(role, path, std::string_view(mode) == "normal" ? "body" : mode, body);
    }
    // A stalled configuration holds the main window for its whole wait.
    ASSERT_TRUE(launch(u"S1-alice"_s, 10000 + kLoginTimeoutMs)) << m_vek->diagnostics().toStdString();
    EXPECT_FALSE(m_vek->diagnostic("account S1-alice accepted as tab 1", kLoginTimeoutMs).isEmpty())
        << m_vek->diagnostics().toStdString();
    // The notice is asked for a while after the first tab.
    waitUntil([&] { return requestsStartingWith(kNoticePath) > 0; }, 15000, 100);
    for (const auto& [role, path, mode, body] : requests) {
        const bool asked = std::string_view(c.buttonFeed) == "normal" || path == kButtonFeedPath ||
                           path == kTipsFeedPath || path == kNoticePath || path == kStatisticPath;
        EXPECT_EQ(requestsStartingWith(path) >= 1, asked)
            << path.toStdString() << " in " << servedPaths().toStdString();
    }
    EXPECT_TRUE(m_vek->running());
}

INSTANTIATE_TEST_SUITE_P(EveryMisbehaviourOnce, HostileStart,
                         testing::Values(HostileStartCase{"StalledConfiguration", "normal", "stall-in-body",
                                                          "huge", "garbage", "endless", "reset"},
                                         HostileStartCase{"ResetConfiguration", "normal", "reset", "short",
                                                          "past-32-bits", "no-length", "slow"},
                                         HostileStartCase{"ChunkedButtonFeed", "chunked", "normal", "normal",
                                                          "redirect-loop", "500", "404"}),
                         [](const testing::TestParamInfo<HostileStartCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
