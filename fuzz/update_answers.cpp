// What the updater reads of the publisher's answers beyond the request procedure, and of the note
// it keeps beside a package cut short, as the disk may hand it back: a package's signed manifest,
// a Content-Range header, an ETag and a Last-Modified, and the note. Fields, NUL-separated: the
// manifest, the header, the ETag, the date, then the note.
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "PackageManifest.h"
#include "ResumeState.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// The demo key's public half: the seeds carry a manifest it signed, so the reading past the
// signature is reached.
const QByteArray kPublicKey = "eb391764248bdb0b51cdbe644b51336373600eb30c5ddc63d37960e684d7b530";

bool SendableInAHeader(const QByteArray& value) {
    return std::all_of(value.begin(), value.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const QByteArray manifestFile = input.field();
    const QByteArray contentRange = input.field();
    const QByteArray etag = input.field();
    const QByteArray lastModified = input.field();
    const QByteArray note = input.rest();

    if (const std::optional<PackageManifest> manifest = ReadSignedManifest(manifestFile, kPublicKey)) {
        FuzzCheck(manifest->version >= 0 && manifest->size <= quint64(kLargestPackageBytes) &&
                      manifest->sha256.size() == 32,
                  "a manifest read with values out of their range");
        FuzzCheck(ManifestText(*manifest) == manifestFile.left(ManifestText(*manifest).size()),
                  "a manifest read otherwise than it was signed");
    }
    if (const std::optional<ContentRange> range = ParseContentRange(contentRange)) {
        FuzzCheck(range->first <= range->last && range->last < range->complete, "a range outside its length");
    }
    const QByteArray validator = ValidatorOf(etag, lastModified);
    FuzzCheck(SendableInAHeader(validator), "a validator that would break the header line it goes back in");
    if (const std::optional<ResumeState> state = ParseResumeState(note)) {
        FuzzCheck(SendableInAHeader(state->validator) && !state->validator.isEmpty(),
                  "a kept validator that would break the header line it goes back in");
        FuzzCheck(ParseResumeState(ResumeStateText(*state)) == state, "a note that does not read back");
    }
    return 0;
}
