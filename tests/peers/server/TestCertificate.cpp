// A throwaway certificate for the double's https mode.
#include "tests/peers/server/MarkingServer.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace peers {

namespace {

struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
    void operator()(X509* c) const { X509_free(c); }
};
struct FileClose {
    void operator()(FILE* f) const { std::fclose(f); }
};

void Check(bool ok, const char* what) {
    if (!ok)
        throw std::runtime_error(std::string("test certificate: ") + what);
}

} // namespace

// Makes a P-256 key, fills in a certificate for it, signs that with the same key and writes both
// as PEM, replacing files of the same names.
void MakeTestCertificate(const std::string& dir) {
    std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_EC_gen("P-256"));
    Check(key != nullptr, "no key");
    std::unique_ptr<X509, CertFree> cert(X509_new());
    Check(cert != nullptr, "no certificate");
    X509* c = cert.get();
    // The field counts from zero, so 2 means X.509 version 3, which extensions need.
    X509_set_version(c, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(c), 1);
    // Valid from an hour ago, which tolerates a clock that is slightly behind, until 24 hours from
    // now.
    X509_gmtime_adj(X509_getm_notBefore(c), -3600);
    X509_gmtime_adj(X509_getm_notAfter(c), 24 * 3600);
    X509_set_pubkey(c, key.get());
    X509_NAME* name = X509_get_subject_name(c);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    X509_set_issuer_name(c, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, c, c, nullptr, nullptr, 0);
    // A client that connects by address matches it against an IP entry, not a DNS one.
    X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1");
    Check(san != nullptr, "no name extension");
    X509_add_ext(c, san, -1);
    // X509_add_ext stores a copy, so this object is still ours to free.
    X509_EXTENSION_free(san);
    // Marked as a CA so that a client can load this certificate as its own trust root.
    X509_EXTENSION* basic = X509V3_EXT_conf_nid(nullptr, &ctx, NID_basic_constraints, "critical,CA:TRUE");
    Check(basic != nullptr, "no constraints extension");
    X509_add_ext(c, basic, -1);
    X509_EXTENSION_free(basic);
    // Signing comes last because the signature covers the fields and extensions set above.
    Check(X509_sign(c, key.get(), EVP_sha256()) > 0, "cannot sign");

    std::unique_ptr<FILE, FileClose> certFile(std::fopen((dir + "/cert.pem").c_str(), "wb"));
    std::unique_ptr<FILE, FileClose> keyFile(std::fopen((dir + "/key.pem").c_str(), "wb"));
    Check(certFile && keyFile, "cannot write the files");
    Check(PEM_write_X509(certFile.get(), c) == 1, "cannot write the certificate");
    // No cipher is given, so the key is written unencrypted and loads without a passphrase.
    Check(PEM_write_PrivateKey(keyFile.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1,
          "cannot write the key");
}

} // namespace peers
