#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using X509Pointer = std::unique_ptr<X509, decltype(&X509_free)>;
using KeyPointer = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// An authority made at start-up and the server certificate it signed for the simulator's
// addresses. Chromium trusts a certificate from its NSS database only as an authority, never
// as the server's own, so a test or the demo imports `authority` and the server presents
// `server`. A browser with nothing imported must refuse it.
struct SimulatorCertificates {
    X509Pointer authority{nullptr, X509_free};
    X509Pointer server{nullptr, X509_free};
    KeyPointer serverKey{nullptr, EVP_PKEY_free};
};

// `ipAddresses` are IPv4 addresses, each named in the server certificate. Nothing when
// OpenSSL could not make them.
std::optional<SimulatorCertificates> makeSimulatorCertificates(const std::vector<std::string>& ipAddresses);

// Empty when OpenSSL could not encode it.
std::string toPem(X509* certificate);
