#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <optional>
#include <string>

// A key and a certificate for one IPv4 address, made at start-up and signed by nothing but
// itself: a browser that checks certificates must refuse it.
struct SelfSignedCertificate {
    std::unique_ptr<X509, decltype(&X509_free)> certificate{nullptr, X509_free};
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key{nullptr, EVP_PKEY_free};
};

// Nothing when OpenSSL could not make one.
std::optional<SelfSignedCertificate> makeSelfSignedCertificate(const std::string& ipAddress);
