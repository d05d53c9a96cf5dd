/*
 * Stores an install journal as compact JSON. Serialise writes the state by its name and each file
 * as an object of four strings. Parse accepts only a document with a known state, string arrays
 * for folders and deletions, and files whose four keys are all strings. write goes through
 * WriteFileDurably, so a journal is replaced whole. read refuses a file over 256 MiB before
 * parsing.
 */
#include "InstallJournal.h"

#include "DurableFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <utility>

namespace {

// The one mapping between states and their stored names, used both for writing and for reading; a
// new state needs a row here.
constexpr std::array<std::pair<InstallJournal::State, QStringView>, 3> kStates = {{
    {InstallJournal::State::Staging, u"staging"},
    {InstallJournal::State::Replacing, u"replacing"},
    {InstallJournal::State::Committed, u"committed"},
}};
// A journal names a few thousand files; anything much larger is no journal of ours.
constexpr qint64 kLargestJournalBytes = qint64(256) << 20;

QJsonArray Strings(const QStringList& list) {
    return QJsonArray::fromStringList(list);
}

// One item that is not a string rejects the whole list rather than being skipped.
std::optional<QStringList> StringsOf(const QJsonValue& value) {
    if (!value.isArray()) {
        return std::nullopt;
    }
    QStringList list;
    for (const QJsonValue& item : value.toArray()) {
        if (!item.isString()) {
            return std::nullopt;
        }
        list.append(item.toString());
    }
    return list;
}

QByteArray Serialise(const InstallJournal& journal) {
    QJsonArray files;
    for (const JournalFile& file : journal.files) {
        files.append(QJsonObject{{"target", file.target},
                                 {"staging", file.staging},
                                 {"backup", file.backup},
                                 {"setAside", file.setAside}});
    }
    QString state;
    for (const auto& [value, name] : kStates) {
        if (value == journal.state) {
            state = name.toString();
        }
    }
    return QJsonDocument(QJsonObject{{"state", state},
                                     {"files", files},
                                     {"madeFolders", Strings(journal.madeFolders)},
                                     {"deletions", Strings(journal.deletions)}})
        .toJson(QJsonDocument::Compact);
}

std::optional<InstallJournal> Parse(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    InstallJournal journal;
    bool known = false;
    for (const auto& [value, name] : kStates) {
        // A missing or non-string "state" reads as an empty string, which matches no name, so
        // `known` stays false.
        if (object.value("state").toString() == name) {
            journal.state = value;
            known = true;
        }
    }
    const std::optional<QStringList> folders = StringsOf(object.value("madeFolders"));
    const std::optional<QStringList> deletions = StringsOf(object.value("deletions"));
    // "files" is only checked as an array here; its entries are checked one by one below.
    if (!known || !folders || !deletions || !object.value("files").isArray()) {
        return std::nullopt;
    }
    journal.madeFolders = *folders;
    journal.deletions = *deletions;
    for (const QJsonValue& item : object.value("files").toArray()) {
        // An item that is no object becomes an empty object, whose keys are not strings, so the
        // check below refuses it.
        const QJsonObject file = item.toObject();
        for (const char* key : {"target", "staging", "backup", "setAside"}) {
            if (!file.value(key).isString()) {
                return std::nullopt;
            }
        }
        // backup and setAside may be empty: they stand for a file the install adds and for a file
        // replaced in place.
        JournalFile entry{file.value("target").toString(), file.value("staging").toString(),
                          file.value("backup").toString(), file.value("setAside").toString()};
        // A journal names the files its install touched, by full path; an empty one would
        // have recovery act on the folder it runs in.
        if (entry.target.isEmpty() || entry.staging.isEmpty()) {
            return std::nullopt;
        }
        journal.files.append(std::move(entry));
    }
    return journal;
}

}  // namespace

bool InstallJournal::write(const QString& path) const {
    return WriteFileDurably(path, Serialise(*this));
}

std::optional<InstallJournal> InstallJournal::read(const QString& path) {
    const std::optional<QByteArray> bytes = ReadRegularFile(path, kLargestJournalBytes);
    // A missing, oversized or unreadable file and malformed contents both give nothing.
    return bytes ? Parse(*bytes) : std::nullopt;
}
