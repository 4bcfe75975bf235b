// https through the same client: a loopback TLS server whose certificate no authority
// signed must be refused, because the client keeps certificate verification on.
#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPClient.h"
#include "tests/platform/net/LoopbackServer.h"
#include "tests/support/HangGuard.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

using namespace net;
using nettest::LoopbackServer;

namespace {

// OpenSSL objects have to go back through their own free functions, so unique_ptr needs a deleter
// for each kind.
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateFree {
    void operator()(X509* certificate) const { X509_free(certificate); }
};

// A certificate for 127.0.0.1 that signs itself.
struct SelfSigned {
    std::unique_ptr<EVP_PKEY, KeyFree> key { EVP_EC_gen("P-256") };
    std::unique_ptr<X509, CertificateFree> certificate { X509_new() };

    // Signing comes last, since the signature covers the fields set before it. Issuer and subject
    // are the same name and the signing key is the certified one, so no authority stands behind
    // the certificate.
    SelfSigned()
    {
        X509* cert = certificate.get();
        // The field counts from zero: 2 means version 3, the one that has extensions.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Valid from a minute ago to an hour ahead, so the dates give no reason for a refusal.
        X509_gmtime_adj(X509_getm_notBefore(cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key.get());
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(cert, name);
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
        if (X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "IP:127.0.0.1")) {
            X509_add_ext(cert, san, -1);
            X509_EXTENSION_free(san);
        }
        X509_sign(cert, key.get(), EVP_sha256());
    }
};

TEST(HTTPSTest, AServerCertificateNoAuthoritySignedIsRefused)
{
    ns::RunLoop::resetMain();
    SelfSigned identity;
    ASSERT_TRUE(identity.key && identity.certificate);
    // Set by a handler on a server thread and read only after the inner block has destroyed the
    // server.
    bool answered = false;
    {
        LoopbackServer server(
            [&](httplib::Server& s) {
                s.Get("/hello", [&](const httplib::Request&, httplib::Response& res) {
                    answered = true;
                    res.set_content("hello", "text/plain");
                });
            },
            std::make_unique<httplib::SSLServer>(identity.certificate.get(), identity.key.get()));
        HTTPClient client;

        std::optional<HTTPResult> result;
        client.get(server.url("/hello", "https"), {}, [&](HTTPResult r) { result = std::move(r); });
        ASSERT_TRUE(ns::RunLoop::main()->runUntil([&] { return result.has_value(); }, test::kHangGuardSeconds));
        ASSERT_FALSE(result->succeeded());
        EXPECT_EQ(result->error->code, HTTPErrorCode::SecureConnectionFailed) << result->error->message;
        EXPECT_NE(result->error->message.find("certificate"), std::string::npos) << result->error->message;
    }
    // The refusal has to come during the handshake, before the request is sent; a client that
    // complained only afterwards would have reached the handler.
    EXPECT_FALSE(answered);
    ns::RunLoop::resetMain();
}

} // namespace
