/*
 * Command-line front end for BuildPackage: parses and checks the options, reads the key file,
 * fills a PackageRequest and prints a one-line summary. Usage errors are found before any file is
 * opened and exit with 2; an unreadable key file or a refused build exits with 1 and the builder's
 * reason; success exits with 0. The code page is not an option but taken from the platform's ANSI
 * code page.
 */
#include "PackageBuilder.h"
#include "platform/codepage.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace {

// Exit code when the key file cannot be read or BuildPackage refuses the package.
constexpr int kRefused = 1;
// Exit code for arguments that are missing, malformed or contradictory.
constexpr int kUsage = 2;

// Writes the reason to stderr with the tool's prefix and hands back the code, so each check can
// end with `return fail(...)`.
int fail(const QString& reason, int code) {
    std::fprintf(stderr, "package-builder: %s\n", qPrintable(reason));
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Packs what differs between two program folders into an update package with a signed manifest.");
    const QCommandLineOption oldFolder(
        "old", "The installed version's folder; without it every file is packed.", "OLD_FOLDER");
    const QCommandLineOption newFolder("new", "The new version's folder.", "NEW_FOLDER");
    const QCommandLineOption out(
        "out", "The package to write; its signed manifest goes beside it as .manifest.", "PACKAGE.zip");
    const QCommandLineOption key("key", "The publisher's Ed25519 seed as 64 hexadecimal digits.", "KEY.hex");
    const QCommandLineOption version(
        "version", "The version the package brings, on the installed version's scale (30001004 is 3.0.1.4).",
        "NUMBER");
    const QCommandLineOption deleteMissing("delete-missing",
                                           "List the old folder's files the new one lacks in deletelst.htm.");
    parser.addOptions({oldFolder, newFolder, out, key, version, deleteMissing});
    parser.addHelpOption();
    if (!parser.parse(app.arguments())) {
        return fail(parser.errorText(), kUsage);
    }
    if (parser.isSet("help")) {
        // showHelp prints the help and ends the process itself, so nothing after it runs.
        parser.showHelp(0);
    }
    // Only --old and --delete-missing are optional, and stray positional arguments are refused
    // rather than ignored.
    if (!parser.isSet(newFolder) || !parser.isSet(out) || !parser.isSet(key) || !parser.isSet(version) ||
        !parser.positionalArguments().isEmpty()) {
        return fail(
            "usage: package-builder [--old OLD_FOLDER] --new NEW_FOLDER --out PACKAGE.zip --key KEY.hex "
            "--version NUMBER [--delete-missing]",
            kUsage);
    }
    bool number = false;
    // QString::toInt reads base 10 and clears `number` on any non-digit or a value past qint32;
    // "30001004" gives 30001004, the version 3.0.1.4.
    const qint32 brought = parser.value(version).toInt(&number);
    if (!number || brought < 0) {
        return fail("--version must be a number from 0 up: " + parser.value(version), kUsage);
    }
    // The delete list names the old folder's files the new one lacks, so without an old folder
    // there is nothing to compare against.
    if (parser.isSet(deleteMissing) && !parser.isSet(oldFolder)) {
        return fail("--delete-missing needs --old", kUsage);
    }

    QFile keyFile(parser.value(key));
    if (!keyFile.open(QIODevice::ReadOnly)) {
        return fail(keyFile.fileName() + " cannot be read", kRefused);
    }
    PackageRequest request;
    request.oldFolder = parser.value(oldFolder);
    request.newFolder = parser.value(newFolder);
    request.packagePath = parser.value(out);
    // trimmed drops the newline an editor leaves at the end, so the key is the bare 64 hex digits.
    request.privateKeyHex = keyFile.readAll().trimmed();
    request.deleteMissing = parser.isSet(deleteMissing);
    request.version = brought;
    request.codePage = codepage::ansiCodePage();

    const PackageResult result = BuildPackage(request);
    if (result.status != PackageStatus::Built) {
        return fail(result.reason, kRefused);
    }
    std::printf(
        "%s: version %d, %d of %d listed files packed, %d to delete; signed manifest in %s.manifest\n",
        qPrintable(request.packagePath), request.version, result.packedFiles, result.listedFiles,
        result.deletedFiles, qPrintable(request.packagePath));
    return 0;
}
