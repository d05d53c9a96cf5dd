#include "FeedImages.h"
#include "LoopbackHttpServer.h"
#include "SkinImage.h"
#include "TempHome.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// A real image, as the publisher serves them.
QByteArray png() {
    QImage image(12, 12, QImage::Format_ARGB32);
    image.fill(qRgba(200, 40, 40, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

const QByteArray kPng = png();
const QByteArray kLocation = "Location: http://127.0.0.1:1/images/feed.png";

QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct ImageAnswerCase {
    const char* name;
    QByteArray answer;
};

void PrintTo(const ImageAnswerCase& row, std::ostream* out) {
    *out << row.name;
}

class RefusedImageAnswers : public testing::TestWithParam<ImageAnswerCase> {
protected:
    // Everything in the image cache, partial copies included.
    static QStringList cachedFiles() {
        return QDir(FeedImageFolder())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    TempHome m_home;
    LoopbackHttpServer m_server;
};

// Each answer fails one of the checks the others pass: the status, the length, the decoding. The
// cache then holds nothing of it, not even a partial copy, and the next start asks again.
TEST_P(RefusedImageAnswers, LeaveNoFileAndTheNextStartAsksAgain) {
    m_server.setAnswer(GetParam().answer);
    const QByteArray address = m_server.url("images/feed.png");
    EXPECT_EQ(StoredFeedImage(address, CanLoadImageFile), QString());
    EXPECT_TRUE(cachedFiles().isEmpty()) << cachedFiles().join(", ").toStdString();

    m_server.setAnswer(LoopbackHttpServer::answer(200, kPng));
    const QString stored = StoredFeedImage(address, CanLoadImageFile);
    EXPECT_EQ(stored, FeedImageFolder() + "/feed.png");
    EXPECT_EQ(readBytes(stored), kPng);
    EXPECT_EQ(cachedFiles(), QStringList{"feed.png"});
    EXPECT_EQ(m_server.requests().size(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RefusedImageAnswers,
    testing::Values(
        ImageAnswerCase{"ServerErrorPage",
                        LoopbackHttpServer::answer(500, "<html><body>Internal Server Error</body></html>")},
        ImageAnswerCase{"ServerErrorCarryingAnImage", LoopbackHttpServer::answer(500, kPng)},
        ImageAnswerCase{"RedirectsEmptyBody", LoopbackHttpServer::answer(302, "", true, {kLocation})},
        ImageAnswerCase{"RedirectCarryingAnImage", LoopbackHttpServer::answer(302, kPng, true, {kLocation})},
        ImageAnswerCase{"NotFound", LoopbackHttpServer::answer(404, kPng)},
        ImageAnswerCase{"BytesThatAreNoImage", LoopbackHttpServer::answer(200, "GIF89a, or so it says")},
        ImageAnswerCase{"EmptyBody", LoopbackHttpServer::answer(200, "")},
        // Announced and sent whole, yet no image: the publisher stored half of one.
        ImageAnswerCase{"ImageCutAtTheSource", LoopbackHttpServer::answer(200, kPng.first(kPng.size() / 2))},
        ImageAnswerCase{"BodyCutShort",
                        "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(kPng.size()) +
                            "\r\nConnection: close\r\n\r\n" + kPng.first(kPng.size() / 2)},
        ImageAnswerCase{"NoLength", LoopbackHttpServer::answer(200, kPng, false)}),
    [](const testing::TestParamInfo<ImageAnswerCase>& info) { return std::string(info.param.name); });

}  // namespace
