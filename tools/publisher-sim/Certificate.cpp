#include "Certificate.h"

#include <openssl/x509v3.h>

#include <chrono>

namespace {

constexpr long kValidSeconds = 7L * 24 * 60 * 60;
// Clocks of the test machine and its browser may differ a little.
constexpr long kBackdatedSeconds = 60L * 60;

bool addSubjectAltName(X509* certificate, const std::string& ipAddress) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    const std::string value = "IP:" + ipAddress;
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, value.c_str());
    if (!extension) {
        return false;
    }
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

}  // namespace

std::optional<SelfSignedCertificate> makeSelfSignedCertificate(const std::string& ipAddress) {
    SelfSignedCertificate made;
    made.key.reset(EVP_EC_gen("P-256"));
    made.certificate.reset(X509_new());
    X509* certificate = made.certificate.get();
    if (!made.key || !certificate) {
        return std::nullopt;
    }
    // A fresh serial each run, so a browser never mistakes one run's certificate for another's.
    const auto serial = std::chrono::system_clock::now().time_since_epoch().count();
    X509_NAME* name = X509_get_subject_name(certificate);
    const bool built = X509_set_version(certificate, 2) == 1 &&
                       ASN1_INTEGER_set_int64(X509_get_serialNumber(certificate), serial) == 1 &&
                       X509_gmtime_adj(X509_getm_notBefore(certificate), -kBackdatedSeconds) &&
                       X509_gmtime_adj(X509_getm_notAfter(certificate), kValidSeconds) &&
                       X509_set_pubkey(certificate, made.key.get()) == 1 &&
                       X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                                  reinterpret_cast<const unsigned char*>(ipAddress.c_str()),
                                                  -1, -1, 0) == 1 &&
                       X509_set_issuer_name(certificate, name) == 1 &&
                       addSubjectAltName(certificate, ipAddress) &&
                       X509_sign(certificate, made.key.get(), EVP_sha256()) > 0;
    if (!built) {
        return std::nullopt;
    }
    return made;
}
