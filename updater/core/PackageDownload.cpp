/*
 * Fetches a signed package over HTTP and stores it, continuing a broken download where it can.
 * DownloadPackage first fetches and checks the manifest, writes its exact bytes beside the
 * package, and returns at once when a whole matching package is already there. Otherwise it asks
 * for the package up to kTransfers times, adding Range and If-Range headers when a partial file
 * and its resume state match the manifest. A 200 restarts the file and records the server's
 * validator in the resume state; a 206 is checked against the manifest's size before the file is
 * reopened at the kept length. The manifest and resume state sit at the package's path with a
 * suffix.
 */
#include "PackageDownload.h"

#include "DurableFile.h"
#include "HttpAddress.h"
#include "HttpFetch.h"
#include "PackageFile.h"
#include "PackageManifest.h"
#include "ResumeState.h"
#include "platform/folders.h"
#include "platform/private_folder.h"

#include <QFile>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDownload, "vek.updater.download", QtWarningMsg)

namespace {

// Size of the pieces WriteHttpBody is asked to copy at a time.
constexpr qint64 kChunkBytes = 1024;
// A publisher's CDN rarely takes more than one or two.
constexpr int kRedirects = 5;
// Transfers of the package in one run, each after one that broke off having brought bytes:
// enough to ride out a flaky line, few enough that a dead one ends the run.
constexpr int kTransfers = 5;
// Passed to ReadRegularFile as the most bytes a resume state may hold.
constexpr qsizetype kLongestResumeState = 1024;

// The whole body, when it is all there.
std::optional<QByteArray> ReadWhole(HttpBody& body) {
    // The buffer is sized from the announced length; a read of 0 or less before it is full means
    // the body ended short or failed.
    QByteArray bytes(qsizetype(body.length), Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const qint64 read = body.request->read(bytes.data() + filled, bytes.size() - filled);
        if (read <= 0) {
            return std::nullopt;
        }
        filled += read;
    }
    return bytes;
}

// Keeps the exact fetched bytes beside the parsed result, so the file written to disk is the one
// whose signature was checked.
struct FetchedManifest {
    PackageManifest manifest;
    QByteArray file;
};

std::optional<FetchedManifest> FetchManifest(const QString& address, const QByteArray& publicKeyHex,
                                             const std::atomic<bool>& cancel) {
    // A manifest is a few lines: what takes longer than an image, or announces more than a
    // manifest holds, is not one.
    HttpFollowedBody followed = OpenHttpBodyFollowingRedirects(
        address, {}, &cancel, {kImageLimits.deadline, quint64(kLargestManifestBytes)}, kRedirects);
    std::optional<HttpBody>& body = followed.opened.body;
    // Only a 200 answer counts; any other status, or no body at all, gives nothing.
    if (!body || body->request->status() != 200) {
        qCInfo(lcDownload, "no manifest: %s, status %d", HttpOutcomeName(followed.opened.result.outcome),
               body ? body->request->status() : 0);
        return std::nullopt;
    }
    std::optional<QByteArray> file = ReadWhole(*body);
    std::optional<PackageManifest> manifest =
        file ? ReadSignedManifest(*file, publicKeyHex) : std::optional<PackageManifest>();
    if (!manifest) {
        return std::nullopt;
    }
    return FetchedManifest{*manifest, *file};
}

// The bytes of this very package an earlier try left, and the validator to ask for the rest
// with; no bytes when there is nothing to continue.
struct Continuation {
    quint64 bytes = 0;
    QByteArray validator;
};

// A partial file is continued only when its resume state names the manifest's hash and size and
// the file holds some but not all bytes: with a size of 1000, a file of 400 continues from 400,
// while 0 or 1000 bytes continue nothing.
Continuation ContinuationOf(const QString& zipPath, const PackageManifest& manifest) {
    const std::optional<quint64> size = PackageFileSize(zipPath);
    const std::optional<QByteArray> text = ReadRegularFile(ResumeStatePathFor(zipPath), kLongestResumeState);
    const std::optional<ResumeState> state = text ? ParseResumeState(*text) : std::nullopt;
    if (!size || !state || state->sha256 != manifest.sha256 || state->size != manifest.size || *size == 0 ||
        *size >= manifest.size) {
        return {};
    }
    return {*size, state->validator};
}

// Both go together, so no resume state is left describing bytes that are gone.
void RemovePartialPackage(const QString& zipPath) {
    QFile::remove(zipPath);
    QFile::remove(ResumeStatePathFor(zipPath));
}

}  // namespace

// Prefers an Update folder below the documents folder, whose path depends only on tag and version
// so a later run finds what an earlier one left; otherwise a fresh private temporary folder, which
// is also returned as the second member.
PackageLocation PreparePackagePath(const QString& tag, const QString& version) {
    const QString name = tag + QStringLiteral("_Upd_") + version + QStringLiteral(".zip");
    const QString documents = folders::documents();
    if (!documents.isEmpty()) {
        const QString updateFolder =
            documents + QStringLiteral("/VantorKestrel/") + tag + QStringLiteral("/Update");
        if (makePrivateFolder(updateFolder)) {
            return {updateFolder + u'/' + name, {}};
        }
        qCInfo(lcDownload) << "no private update folder at" << updateFolder;
    }
    const QString temporary = makePrivateTemporaryFolder(folders::temp(), tag + QStringLiteral("_Upd_"));
    if (temporary.isEmpty()) {
        qCInfo(lcDownload) << "no private folder for the package below" << folders::temp();
        return {};
    }
    return {temporary + u'/' + name, temporary};
}

// The suffix keeps the manifest next to its package wherever the package is placed.
QString ManifestPathFor(const QString& zipPath) {
    return zipPath + QStringLiteral(".manifest");
}

QString ResumeStatePathFor(const QString& zipPath) {
    return zipPath + QStringLiteral(".resume");
}

// Divides by length/100 for lengths of 100 or more, so received is never multiplied by 100: 5000
// of 20000 bytes gives 5000 / 200 = 25. Below 100, 3 of 4 gives 300 / 4 = 75.
int DownloadPosition(quint64 received, quint64 length) {
    if (length == 0) {
        return 0;
    }
    return static_cast<int>(length >= 100 ? received / (length / 100) : received * 100 / length);
}

const char* DownloadFailureName(DownloadFailure failure) {
    switch (failure) {
        case DownloadFailure::None:
            return "none";
        case DownloadFailure::Address:
            return "address";
        case DownloadFailure::Manifest:
            return "manifest";
        case DownloadFailure::Version:
            return "version";
        case DownloadFailure::Package:
            return "package";
        case DownloadFailure::Transfer:
            return "transfer";
        case DownloadFailure::Cancelled:
            return "cancelled";
    }
    return "unknown";
}

DownloadFailure DownloadPackage(const DownloadRequest& request, const std::atomic<bool>& cancel) {
    const QString& zipPath = request.zipPath;
    // Nothing is fetched without a place to store it or from an address outside the allowed
    // domains.
    if (zipPath.isEmpty() || !IsOnAllowedDomain(request.address)) {
        qCInfo(lcDownload) << "no package path, or not on the publisher's domains:" << request.address;
        return DownloadFailure::Address;
    }
    const QString manifestPath = ManifestPathFor(zipPath);
    // The manifest vouches for the bytes about to arrive: a stale one must not stand in for it.
    QFile::remove(manifestPath);
    const std::optional<FetchedManifest> fetched =
        FetchManifest(request.address + QStringLiteral(".manifest"), request.publicKeyHex, cancel);
    if (!fetched) {
        // A cancel during the fetch also shows as no manifest; the flag tells the two apart.
        return cancel.load() ? DownloadFailure::Cancelled : DownloadFailure::Manifest;
    }
    const PackageManifest& manifest = fetched->manifest;
    const std::optional<qint32> installed =
        request.installedVersion ? request.installedVersion() : std::optional<qint32>();
    // A version that does not pass is refused before any package byte is fetched, and what an
    // earlier try left is removed.
    if (CheckManifestVersion(manifest.version, request.announcedVersion, installed) != VersionRefusal::None) {
        qCInfo(lcDownload, "signed version %d, announced %d, installed %d", manifest.version,
               request.announcedVersion, installed.value_or(-1));
        RemovePartialPackage(zipPath);
        return DownloadFailure::Version;
    }
    QFile manifestFile;
    // A failed or short write removes the file, so no partial manifest stays behind.
    if (!CreatePackageFile(manifestPath, manifestFile) ||
        manifestFile.write(fetched->file) != fetched->file.size()) {
        qCInfo(lcDownload) << "the manifest cannot be written at" << manifestPath;
        QFile::remove(manifestPath);
        return DownloadFailure::Transfer;
    }
    manifestFile.close();

    // A package that arrived whole before needs no byte more.
    if (PackageFileSize(zipPath) == manifest.size) {
        // A file of the right size with other bytes falls through; ContinuationOf then refuses it,
        // since it is not shorter than the manifest's size, and it is removed.
        const std::optional<PackageBytes> earlier = ReadPackageFile(zipPath, kLargestPackageBytes);
        if (earlier && MatchesManifest(earlier->view(), manifest)) {
            qCInfo(lcDownload, "the package is here whole already");
            return DownloadFailure::None;
        }
    }
    Continuation continuation = ContinuationOf(zipPath, manifest);
    // Without a continuation any old file and state go, so the first request asks for everything.
    if (continuation.bytes == 0) {
        RemovePartialPackage(zipPath);
    }
    // Starts at -1 so the first call reports even position 0.
    int shown = -1;
    const auto show = [&](quint64 received) {
        // Only a change moves the bar: a large package would otherwise repaint it per chunk.
        if (const int now = DownloadPosition(received, manifest.size); now != shown && request.position) {
            shown = now;
            request.position(now);
        }
    };
    // Every pass, including one that restarts after a 416 or an unexpected 206, counts against
    // kTransfers.
    for (int transfer = 0; transfer < kTransfers; ++transfer) {
        QList<QByteArray> headers;
        if (continuation.bytes > 0) {
            // With If-Range, a server whose validator no longer matches sends the whole package
            // with 200 instead of the range.
            headers = {"Range: bytes=" + QByteArray::number(continuation.bytes) + "-",
                       "If-Range: " + continuation.validator};
        }
        HttpFollowedBody followed =
            OpenHttpBodyFollowingRedirects(request.address, headers, &cancel, kLargeBodyLimits, kRedirects);
        std::optional<HttpBody>& body = followed.opened.body;
        if (!body) {
            qCInfo(lcDownload, "no package: %s", HttpOutcomeName(followed.opened.result.outcome));
            return cancel.load() ? DownloadFailure::Cancelled : DownloadFailure::Transfer;
        }
        const int status = body->request->status();
        QFile file;
        quint64 from = 0;
        // A 206 is taken only when a range was asked for; otherwise it falls to the last branch
        // and ends the run.
        if (status == 206 && continuation.bytes > 0) {
            const std::optional<ContentRange> range =
                ParseContentRange(body->request->header("Content-Range"));
            // The range must start at the kept length and end at the signed size, and the body
            // must hold exactly the rest: keeping 400 of 1000 needs bytes 400-999 of 1000 and a
            // body of 600.
            if (!range || range->first != continuation.bytes || range->complete != manifest.size ||
                range->last + 1 != manifest.size || body->length != manifest.size - continuation.bytes ||
                !OpenPackageFileToContinue(zipPath, continuation.bytes, file)) {
                qCInfo(lcDownload, "the rest of the package came otherwise than asked: asking for all of it");
                RemovePartialPackage(zipPath);
                continuation = {};
                continue;
            }
            from = continuation.bytes;
            qCInfo(lcDownload, "continuing the package from byte %llu",
                   static_cast<unsigned long long>(from));
        } else if (status == 416) {
            RemovePartialPackage(zipPath);
            continuation = {};
            continue;
        } else if (status == 200) {
            // A whole body of another length cannot be the signed package, so the package and its
            // manifest both go.
            if (body->length != manifest.size) {
                qCInfo(lcDownload, "the server offers %llu bytes, the signed package has %llu",
                       static_cast<unsigned long long>(body->length),
                       static_cast<unsigned long long>(manifest.size));
                RemovePartialPackage(zipPath);
                QFile::remove(manifestPath);
                return DownloadFailure::Package;
            }
            // The whole package: what was kept of another, or of this one under another
            // validator, goes.
            RemovePartialPackage(zipPath);
            // The validator is built from the ETag and Last-Modified headers; an empty one means
            // this transfer cannot be continued later.
            const QByteArray validator =
                ValidatorOf(body->request->header("ETag"), body->request->header("Last-Modified"));
            // Zero bytes are kept until this pass ends; the validator is what a continuation after
            // a break will ask with.
            continuation = {0, validator};
            // The resume state is written before any package byte arrives; without a validator
            // none is written.
            if (!CreatePackageFile(zipPath, file) ||
                (!validator.isEmpty() &&
                 !WriteFileDurably(ResumeStatePathFor(zipPath),
                                   ResumeStateText({manifest.sha256, manifest.size, validator})))) {
                qCInfo(lcDownload) << "the package cannot be written at" << zipPath;
                RemovePartialPackage(zipPath);
                return DownloadFailure::Transfer;
            }
        } else {
            qCInfo(lcDownload, "the server answered %d for the package", status);
            return DownloadFailure::Transfer;
        }
        // Shows the starting position before the body arrives: the kept share on a continuation, 0
        // otherwise.
        show(from);
        const std::optional<quint64> received =
            WriteHttpBody(*body->request, file, kChunkBytes, [&](quint64 total) { show(from + total); });
        file.close();
        // A failed write counts as no new bytes, so `arrived` is then only what was kept before
        // this pass.
        const quint64 arrived = from + received.value_or(0);
        if (received && arrived == manifest.size) {
            return DownloadFailure::None;
        }
        qCInfo(lcDownload, "the package broke off at %llu of %llu bytes",
               static_cast<unsigned long long>(arrived), static_cast<unsigned long long>(manifest.size));
        if (cancel.load()) {
            return DownloadFailure::Cancelled;
        }
        // Gives up when the write failed, when this pass brought nothing, or when no validator
        // exists; only a pass that brought bytes under a validator tries again.
        if (!received || *received == 0 || continuation.validator.isEmpty()) {
            // A package whose server names no validator cannot be continued safely.
            if (continuation.validator.isEmpty()) {
                RemovePartialPackage(zipPath);
            }
            return DownloadFailure::Transfer;
        }
        // A continuation from 400 that broke off after 300 more asks from 700 next.
        continuation.bytes = arrived;
    }
    // Every pass was used without a whole package arriving.
    return DownloadFailure::Transfer;
}
