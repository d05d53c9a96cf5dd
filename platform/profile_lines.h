#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

namespace profile {

// A profile file as raw lines. Text is decoded only to be matched and encoded only for the
// lines a write adds or changes, so every other line keeps its exact bytes and line end,
// even bytes the code page cannot decode. A file that starts with FF FE is UTF-16LE and stays
// so; any other file is in the ANSI code page, whose lead and trail bytes never equal CR or LF,
// which is what makes splitting the raw bytes safe.
class Lines {
public:
    Lines(const QByteArray& bytes, int ansiCodePage);

    qsizetype count() const { return m_lines.size(); }
    QString text(qsizetype index) const;
    // Written lines end with CRLF, whatever the line ended with before.
    void replace(qsizetype index, QStringView text);
    // Inserts before index (count() appends). The line before gets a CRLF if it had no line
    // end; at the start of a UTF-16LE file a CRLF line comes first, as Windows writes it.
    void insert(qsizetype index, QStringView text);
    QByteArray bytes() const;

private:
    struct Line {
        QByteArray content;
        QByteArray end;
    };

    QByteArray encode(QStringView text) const;

    bool m_wide;
    int m_codePage;
    QList<Line> m_lines;
};

}  // namespace profile
