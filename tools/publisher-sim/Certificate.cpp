/*
 * Makes a short-lived two-level chain with OpenSSL: a self-signed P-256 authority, and a P-256
 * server certificate it signs for the given IP addresses. It can also write either certificate as
 * PEM text. The authority is made first, because the server certificate takes its issuer name and
 * authority key identifier from it. Any failed OpenSSL step yields a null certificate, which
 * becomes an empty optional. The authority's private key is freed on return.
 */
#include "Certificate.h"

#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <cstdint>
#include <utility>

namespace {

// 7 × 24 × 60 × 60 = 604800 seconds after signing.
constexpr long kValidSeconds = 7L * 24 * 60 * 60;
// Clocks of the test machine and its browser may differ a little.
constexpr long kBackdatedSeconds = 60L * 60;
constexpr char kAuthorityName[] = "Vantor publisher simulator authority";
constexpr char kServerName[] = "Vantor publisher simulator";

// Builds one extension from OpenSSL's text form and appends it. The context lets "keyid" copy the
// issuer's subject key identifier, and lets "hash" hash the certificate's own public key.
// X509_add_ext keeps its own copy, so the built extension is freed either way.
bool addExtension(X509* certificate, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    if (!extension) {
        return false;
    }
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

// Signed by `issuer` with `issuerKey`, or by itself when `issuer` is null.
X509Pointer makeCertificate(const char* commonName, std::int64_t serial, EVP_PKEY* key, X509* issuer,
                            EVP_PKEY* issuerKey, const std::vector<std::pair<int, std::string>>& extensions) {
    // Version 2 is the zero-based encoding of X.509 v3. The public key is set before any extension
    // is added, since "hash" needs it. With no issuer, the certificate names and extends itself,
    // so the caller passes the certificate's own key as issuerKey.
    X509Pointer made(X509_new(), X509_free);
    X509* certificate = made.get();
    if (!certificate) {
        return made;
    }
    X509_NAME* name = X509_get_subject_name(certificate);
    bool built =
        X509_set_version(certificate, 2) == 1 &&
        ASN1_INTEGER_set_int64(X509_get_serialNumber(certificate), serial) == 1 &&
        X509_gmtime_adj(X509_getm_notBefore(certificate), -kBackdatedSeconds) &&
        X509_gmtime_adj(X509_getm_notAfter(certificate), kValidSeconds) &&
        X509_set_pubkey(certificate, key) == 1 &&
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0) == 1 &&
        X509_set_issuer_name(certificate, X509_get_subject_name(issuer ? issuer : certificate)) == 1;
    for (const auto& [nid, value] : extensions) {
        built = built && addExtension(certificate, issuer ? issuer : certificate, nid, value);
    }
    // Any failed step empties the pointer, so callers get either a signed certificate or null.
    if (!built || X509_sign(certificate, issuerKey, EVP_sha256()) <= 0) {
        made.reset();
    }
    return made;
}

}  // namespace

std::optional<SimulatorCertificates> makeSimulatorCertificates(const std::vector<std::string>& ipAddresses) {
    std::string alternativeNames;
    for (const std::string& address : ipAddresses) {
        alternativeNames += (alternativeNames.empty() ? "IP:" : ",IP:") + address;
    }
    SimulatorCertificates made;
    const KeyPointer authorityKey(EVP_EC_gen("P-256"), EVP_PKEY_free);
    made.serverKey.reset(EVP_EC_gen("P-256"));
    if (!authorityKey || !made.serverKey || alternativeNames.empty()) {
        return std::nullopt;
    }
    // Fresh serials each run, so a browser never mistakes one run's certificate for another's.
    const std::int64_t serial = std::chrono::system_clock::now().time_since_epoch().count();
    // Bound to loopback addresses, and its key never leaves this process: trusting it can
    // never vouch for a host on the network or for a later run.
    const std::vector<std::pair<int, std::string>> authorityExtensions = {
        {NID_basic_constraints, "critical,CA:TRUE,pathlen:0"},
        {NID_name_constraints, "critical,permitted;IP:127.0.0.0/255.0.0.0"},
        {NID_key_usage, "critical,keyCertSign,cRLSign"},
        {NID_subject_key_identifier, "hash"}};
    const std::vector<std::pair<int, std::string>> serverExtensions = {
        {NID_basic_constraints, "critical,CA:FALSE"},
        {NID_key_usage, "critical,digitalSignature"},
        {NID_ext_key_usage, "serverAuth"},
        {NID_subject_alt_name, alternativeNames},
        {NID_authority_key_identifier, "keyid"}};
    made.authority = makeCertificate(kAuthorityName, serial, authorityKey.get(), nullptr, authorityKey.get(),
                                     authorityExtensions);
    if (!made.authority) {
        return std::nullopt;
    }
    // Both certificates name the authority as issuer, so serial + 1 keeps their serials apart.
    made.server = makeCertificate(kServerName, serial + 1, made.serverKey.get(), made.authority.get(),
                                  authorityKey.get(), serverExtensions);
    if (!made.server) {
        return std::nullopt;
    }
    return made;
}

// The BIO's buffer is copied into the string before the BIO and its buffer are freed.
std::string toPem(X509* certificate) {
    const std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    if (!bio || PEM_write_bio_X509(bio.get(), certificate) != 1) {
        return {};
    }
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}
