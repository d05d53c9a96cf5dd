/*
 * Checks how ListLines splits bytes into pieces. A piece ends at LF, carriage returns just before
 * the LF are dropped and others kept, and the last line needs no line end. Lines are cut into
 * pieces of at most 127 bytes. next hands out one piece per call until it returns false.
 */
#include "ListLines.h"

#include <QList>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct LinesCase {
    const char* name;
    QByteArray content;
    QList<QByteArray> pieces;
};

class ListLinesTest : public testing::TestWithParam<LinesCase> {};

TEST_P(ListLinesTest, ReadsPiecesAsATextStream) {
    ListLines lines(GetParam().content);
    QList<QByteArray> pieces;
    QByteArray piece;
    // next fills piece and returns false once the content is used up.
    while (lines.next(piece)) {
        pieces.append(piece);
    }
    EXPECT_EQ(pieces, GetParam().pieces);
}

// Exactly one full piece.
const QByteArray k127(127, 'a');

// A 200-byte line gives pieces of 127 and 73 bytes. A 126-byte line ending in CRLF fits in one
// piece, but a 127-byte line fills a piece, and its line end then closes an empty one. The last
// case spans 12700 bytes: 100 lines of 127 each.
INSTANTIATE_TEST_SUITE_P(
    Lists, ListLinesTest,
    testing::Values(
        LinesCase{"Empty", ""_ba, {}}, LinesCase{"CrLf", "a\r\nb\r\n"_ba, {"a"_ba, "b"_ba}},
        LinesCase{"Lf", "a\nb\n"_ba, {"a"_ba, "b"_ba}},
        LinesCase{"NoLastLineEnd", "a\r\nb"_ba, {"a"_ba, "b"_ba}},
        LinesCase{"EmptyLineKept", "a\n\nb\n"_ba, {"a"_ba, ""_ba, "b"_ba}},
        LinesCase{"TrailingCarriageReturnsGo", "a\r\r\n"_ba, {"a"_ba}},
        LinesCase{"InnerCarriageReturnStays", "a\rb\n"_ba, {"a\rb"_ba}},
        LinesCase{"TwoHundredBytesInTwoPieces",
                  QByteArray(200, 'x') + "\r\n",
                  {QByteArray(127, 'x'), QByteArray(73, 'x')}},
        LinesCase{"CrLfCountsAsOneByte", QByteArray(126, 'x') + "\r\ny\r\n", {QByteArray(126, 'x'), "y"_ba}},
        LinesCase{"LineEndAfterAFullPiece", k127 + "\r\ny", {k127, ""_ba, "y"_ba}},
        LinesCase{"LongerThanOneRead", (QByteArray(126, 'b') + "\n").repeated(100),
                  QList<QByteArray>(100, QByteArray(126, 'b'))}),
    [](const auto& info) { return info.param.name; });

}  // namespace
