// The updater's install of a package that replaces every file of a program folder:
//
//   install_benchmark --prepare DIR [FILES [LISTED]]
//       writes DIR/old/ (the installed program), DIR/new/ (the next version: FILES files, 2,000
//       unless given, 100 MiB of random bytes in all), DIR/package.zip with its signed manifest
//       beside it, DIR/public-key.hex, and DIR/package-unix.zip, the package with "/" in its entry
//       names; the package's list names LISTED of the files (all unless given), each changed, and
//       the others are in the package only
//   install_benchmark PROGRAM_FOLDER PACKAGE PUBLIC_KEY_FILE
//       runs one Install of PACKAGE (manifest at PACKAGE.manifest) into a copy of DIR/old/ and prints
//       "program=install seconds=S processor_seconds=P ..." with the time of each phase; the
//       install's folder, which the updater removes once it has started the new launcher, is
//       removed after the timed call and its time given apart (leftovers_seconds); a failed
//       install exits 1
//
// install_benchmark.sh runs it, a fresh process on a fresh copy each time, against unzip and md5sum.
#include "Install.h"
#include "InstallJournal.h"
#include "PackageBuilder.h"
#include "Signing.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDefaultFiles = 2000;
constexpr int kMostEntriesMinizipWrites = 65535;
// What the package brings, and the install is told to expect.
constexpr qint32 kVersion = 2;
constexpr qint64 kTotalBytes = qint64(100) * 1024 * 1024;
// Log-uniform sizes over this range average about 100 MiB / 2,000: many small files, a few large.
constexpr double kSmallest = 256;
constexpr double kLargest = 384 * 1024;
const QStringList kFolders = {"", "bin/", "data/", "data/maps/", "data/sounds/", "skin/", "locale/"};

QList<qint64> FileSizes(std::mt19937_64& random, int files) {
    std::uniform_real_distribution<double> exponent(std::log(kSmallest), std::log(kLargest));
    QList<qint64> sizes;
    double sum = 0;
    for (int i = 0; i < files; ++i) {
        sizes.append(qint64(std::exp(exponent(random))));
        sum += double(sizes.last());
    }
    // Scaled so the total is exact, whatever the draw.
    qint64 total = 0;
    for (qint64& size : sizes) {
        size = std::max<qint64>(1, qint64(double(size) * double(kTotalBytes) / sum));
        total += size;
    }
    sizes.last() += kTotalBytes - total;
    return sizes;
}

bool WriteRandomFile(const QString& path, qint64 size, std::mt19937_64& random) {
    QByteArray bytes(size + 7, Qt::Uninitialized);
    for (qsizetype at = 0; at + 8 <= bytes.size(); at += 8) {
        const std::uint64_t word = random();
        std::memcpy(bytes.data() + at, &word, sizeof word);
    }
    bytes.truncate(size);
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) &&
           file.write(bytes) == size && file.flush();
}

// Info-ZIP's unzip keeps a backslash in the name of an entry made on Unix, as the package's are,
// so it would unpack "data\maps\file.bin" into the top folder under that name. The copy differs
// only in the names' separators, in the central directory and in each local header.
bool WriteWithSlashes(const QString& from, const QString& to) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        return false;
    }
    QByteArray zip = in.readAll();
    const auto u16 = [&zip](qsizetype at) {
        return qsizetype(qFromLittleEndian<quint16>(zip.constData() + at));
    };
    const auto u32 = [&zip](qsizetype at) {
        return qsizetype(qFromLittleEndian<quint32>(zip.constData() + at));
    };
    const auto slashes = [&zip](qsizetype at, qsizetype size) {
        std::replace(zip.begin() + at, zip.begin() + at + size, '\\', '/');
    };
    // The builder writes no archive comment, so the end record is the last 22 bytes.
    const qsizetype end = zip.size() - 22;
    if (end < 0 || !QByteArrayView(zip).sliced(end).startsWith("PK\x05\x06")) {
        return false;
    }
    qsizetype at = u32(end + 16);
    for (qsizetype entry = u16(end + 10); entry > 0; --entry) {
        if (at + 46 > end || !QByteArrayView(zip).sliced(at).startsWith("PK\x01\x02")) {
            return false;
        }
        const qsizetype name = u16(at + 28);
        const qsizetype local = u32(at + 42);
        if (local + 30 > end || !QByteArrayView(zip).sliced(local).startsWith("PK\x03\x04") ||
            u16(local + 26) != name) {
            return false;
        }
        slashes(at + 46, name);
        slashes(local + 30, name);
        at += 46 + name + u16(at + 30) + u16(at + 32);
    }
    QFile out(to);
    return out.open(QIODevice::WriteOnly) && out.write(zip) == zip.size() && out.flush();
}

// Past 65,535 entries minizip's writer leaves out the zip64 end record that says how many there
// are, and the package builder refuses what it wrote: so large a package is packed by Info-ZIP,
// which writes the record, with an update list written here; the manifest is signed as the
// builder signs it. Info-ZIP names the entries with "/", so one file serves both programs.
bool PackWithInfoZip(const QString& folder, const QStringList& names, const QByteArray& privateKeyHex) {
    QByteArray list;
    for (const QString& name : names) {
        QFile file(folder + "/new/" + name);
        if (!file.open(QIODevice::ReadOnly)) {
            return false;
        }
        list += QString(name).replace(u'/', u'\\').toLatin1() + ',' +
                QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex() + "\r\n";
    }
    QFile listFile(folder + "/new/updatelst.htm");
    if (!listFile.open(QIODevice::WriteOnly) || listFile.write(list) != list.size()) {
        return false;
    }
    listFile.close();
    QProcess zip;
    zip.setWorkingDirectory(folder + "/new");
    zip.start(QStringLiteral("zip"), {"-q", "-r", "-X", "-D", folder + "/package.zip", "."});
    if (!zip.waitForFinished(-1) || zip.exitCode() != 0) {
        return false;
    }
    QFile::remove(listFile.fileName());
    const QByteArray manifest = SignedManifestOf(folder + "/package.zip", kVersion, privateKeyHex);
    QFile manifestFile(folder + "/package.zip.manifest");
    return !manifest.isEmpty() && manifestFile.open(QIODevice::WriteOnly) &&
           manifestFile.write(manifest) == manifest.size() &&
           QFile::copy(folder + "/package.zip", folder + "/package-unix.zip");
}

// `listed` of the `files` are the program's, spread evenly, each changed; the others are in
// the package only, and its list does not name them.
int Prepare(const QString& folder, int files, int listed) {
    std::mt19937_64 random(20240611);
    const QList<qint64> sizes = FileSizes(random, files);
    QStringList names;
    for (int i = 0; i < files; ++i) {
        const QString name =
            kFolders[i % kFolders.size()] + QStringLiteral("file%1.bin").arg(i, 6, 10, QChar('0'));
        const bool isListed = qint64(i) * listed / files != qint64(i + 1) * listed / files;
        if (isListed) {
            names.append(name);
        }
        // The old and new bytes come from one stream, so no file is left unchanged.
        if ((isListed && !WriteRandomFile(folder + "/old/" + name, sizes[i], random)) ||
            !WriteRandomFile(folder + "/new/" + name, sizes[i], random)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
            return 1;
        }
    }
    const SigningKeyPair keys = GenerateSigningKeyPair();
    QFile key(folder + "/public-key.hex");
    if (!key.open(QIODevice::WriteOnly) || key.write(keys.publicKeyHex) != keys.publicKeyHex.size()) {
        std::fprintf(stderr, "cannot write the key\n");
        return 1;
    }
    if (files > kMostEntriesMinizipWrites || listed < files) {
        if (!PackWithInfoZip(folder, names, keys.privateKeyHex)) {
            std::fprintf(stderr, "no package: Info-ZIP's zip is needed\n");
            return 1;
        }
        std::printf("packed=%d listed=%d\n", files, listed);
        return 0;
    }
    PackageRequest request;
    request.oldFolder = folder + "/old";
    request.newFolder = folder + "/new";
    request.packagePath = folder + "/package.zip";
    request.privateKeyHex = keys.privateKeyHex;
    request.version = kVersion;
    const PackageResult result = BuildPackage(request);
    if (result.status != PackageStatus::Built) {
        std::fprintf(stderr, "no package: %s\n", qPrintable(result.reason));
        return 1;
    }
    if (!WriteWithSlashes(request.packagePath, folder + "/package-unix.zip")) {
        std::fprintf(stderr, "cannot rewrite the package's names\n");
        return 1;
    }
    std::printf("packed=%d listed=%d\n", result.packedFiles, result.listedFiles);
    return 0;
}

double ProcessorSeconds(const rusage& usage, bool user) {
    const timeval& time = user ? usage.ru_utime : usage.ru_stime;
    return double(time.tv_sec) + double(time.tv_usec) / 1e6;
}

int RunInstall(const QString& programFolder, const QString& package, const QString& keyPath) {
    QFile keyFile(keyPath);
    if (!keyFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(keyPath));
        return 2;
    }
    // Every progress report, so the phases can be told apart afterwards without touching Install.
    std::vector<Clock::time_point> reports;
    InstallContext context;
    context.packagePath = package;
    context.manifestPath = package + ".manifest";
    context.publicKeyHex = keyFile.readAll().trimmed();
    context.announcedVersion = kVersion;
    context.programFolder = programFolder.endsWith('/') ? programFolder : programFolder + '/';
    context.commonFilesFolder = context.programFolder + "common/";
    context.system32Folder = context.programFolder + "system32/";
    context.progress = [&reports](int) { reports.push_back(Clock::now()); };
    // As the updater does: the install's folder, with the old files' backups, goes once the
    // player has the new version; timed on its own.
    QString leftovers;
    context.leftovers = [&leftovers](const QString& folder) { leftovers = folder; };

    QStringList queue;
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const Clock::time_point start = Clock::now();
    const bool installed = Install(context, queue);
    const Clock::time_point end = Clock::now();
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    if (!leftovers.isEmpty()) {
        RemoveTemporaryTree(leftovers);
    }
    const Clock::time_point cleared = Clock::now();
    if (!installed || queue.isEmpty()) {
        std::fprintf(stderr, "the install failed\n");
        return 1;
    }

    // Unpacking reports after each file; then one report before each is staged, and one at the end.
    const qsizetype replacing = qsizetype(reports.size()) - queue.size() - 1;
    if (replacing < 2) {
        std::fprintf(stderr, "unexpected progress: %zu reports for %lld files\n", reports.size(),
                     qlonglong(queue.size()));
        return 1;
    }
    const auto seconds = [](Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double>(to - from).count();
    };
    const double user = ProcessorSeconds(after, true) - ProcessorSeconds(before, true);
    const double system = ProcessorSeconds(after, false) - ProcessorSeconds(before, false);
    // The first report comes once the first changed file is unpacked: after the manifest's and
    // the package's check, the lists, and the digests of the installed files.
    std::printf(
        "program=install seconds=%.6f processor_seconds=%.3f user_seconds=%.3f system_seconds=%.3f "
        "verify_seconds=%.6f unpack_seconds=%.6f replace_seconds=%.6f stage_seconds=%.6f commit_seconds=%.6f "
        "clean_seconds=%.6f leftovers_seconds=%.6f files=%lld\n",
        seconds(start, end), user + system, user, system, seconds(start, reports.front()),
        seconds(reports.front(), reports[replacing]), seconds(reports[replacing], reports.back()),
        seconds(reports[replacing], reports[reports.size() - 2]),
        seconds(reports[reports.size() - 2], reports.back()), seconds(reports.back(), end),
        seconds(end, cleared), qlonglong(queue.size()));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && argc <= 5 && QByteArray(argv[1]) == "--prepare") {
        const int files = argc >= 4 ? QByteArray(argv[3]).toInt() : kDefaultFiles;
        const int listed = argc == 5 ? QByteArray(argv[4]).toInt() : files;
        if (files <= 0 || listed <= 0 || listed > files) {
            std::fprintf(stderr, "FILES must be a number of files, LISTED one of them at most\n");
            return 2;
        }
        return Prepare(QString::fromLocal8Bit(argv[2]), files, listed);
    }
    if (argc == 4) {
        return RunInstall(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]),
                          QString::fromLocal8Bit(argv[3]));
    }
    std::fprintf(stderr,
                 "usage: install_benchmark --prepare DIR [FILES [LISTED]]\n"
                 "       install_benchmark PROGRAM_FOLDER PACKAGE PUBLIC_KEY_FILE\n");
    return 2;
}
