// Deciphering one 64 KiB chapter body: QMDecipherText beside the same steps done
// directly with OpenSSL (key digest, EVP_DecodeBlock, EVP AES-256-CBC), so the cost of
// our lenient Base64 reader and UTF-8 check shows as a ratio at the end.
#include "core/QMCipher.h"

#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <string>
#include <vector>

namespace {

// Times two ways of turning the same enciphered chapter back into text. The chapter and its cipher
// text are each built once, on first use, and both benchmarks read that one cipher text with the
// same pass phrase. Each checks for failure inside its loop, and main divides the two times once
// the runs are over.
constexpr std::string_view kPass = "0123456789abcdefghijklmnopqrstuv";

const std::string& chapterText()
{
    static const std::string text = [] {
        const std::string paragraph =
            "　　夜色渐深，长安城的灯火一盏盏熄灭，只剩下朱雀大街尽头那座酒楼还亮着。"
            "少年推门而入，抖落肩头的雪，要了一壶温酒，在靠窗的位置坐下，静静听着楼下说书人讲那段旧事。\n";
        // Whole paragraphs are added while they fit, so the text stays at or just under 65,536
        // bytes and no UTF-8 character is cut.
        std::string body;
        while (body.size() + paragraph.size() <= 64 * 1024) body += paragraph;
        return body;
    }();
    return text;
}

const std::string& chapterCipherText()
{
    static const std::string cipher = QMEncipherText(chapterText(), kPass);
    return cipher;
}

void BM_QMDecipherText(benchmark::State& state)
{
    const std::string& cipher = chapterCipherText();
    for (auto _ : state) {
        auto text = QMDecipherText(cipher, kPass);
        benchmark::DoNotOptimize(text);
        if (!text || text->size() != chapterText().size()) state.SkipWithError("did not decipher");
    }
    // Bytes are counted on the Base64 text, not the plain text, in both benchmarks, so their
    // throughputs compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(cipher.size()));
}
BENCHMARK(BM_QMDecipherText)->Unit(benchmark::kMicrosecond);

void BM_OpenSSLDecipher(benchmark::State& state)
{
    const std::string& cipher = chapterCipherText();
    std::vector<unsigned char> raw(cipher.size() / 4 * 3 + 3);
    // One spare cipher block, since EVP_DecryptUpdate may write up to a block more than it is
    // given.
    std::vector<unsigned char> out(raw.size() + 16);
    // Counts the trailing '=' signs: for "QQ==" the last other character is at 1, so 4 - 1 - 1 =
    // 2.
    const size_t padding = cipher.size() - cipher.find_last_not_of('=') - 1;
    for (auto _ : state) {
        unsigned char key[SHA256_DIGEST_LENGTH];
        SHA256(reinterpret_cast<const unsigned char*>(kPass.data()), kPass.size(), key);
        int decoded = EVP_DecodeBlock(raw.data(), reinterpret_cast<const unsigned char*>(cipher.data()),
                                      int(cipher.size()));
        // EVP_DecodeBlock counts padding as decoded bytes: 16 bytes travel as 24 characters with
        // two '=', it returns 18, and 18 - 2 = 16. Uncorrected, the length would not be whole
        // blocks and the final step would fail.
        decoded -= int(padding);
        const unsigned char iv[16] = {};
        std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                            &EVP_CIPHER_CTX_free);
        int n1 = 0, n2 = 0;
        // The final call writes behind the n1 bytes already produced and drops the block padding,
        // so n1 + n2 is the length of the text.
        if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key, iv) != 1
            || EVP_DecryptUpdate(ctx.get(), out.data(), &n1, raw.data(), decoded) != 1
            || EVP_DecryptFinal_ex(ctx.get(), out.data() + n1, &n2) != 1)
            state.SkipWithError("did not decipher");
        std::string text(reinterpret_cast<const char*>(out.data()), size_t(n1 + n2));
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(cipher.size()));
}
BENCHMARK(BM_OpenSSLDecipher)->Unit(benchmark::kMicrosecond);


} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    if (auto ratio = reporter.ratio("BM_QMDecipherText", "BM_OpenSSLDecipher"))
        std::printf("QMDecipherText / OpenSSL decipher of a %zu-byte chapter: %.2fx\n", chapterText().size(), *ratio);
    return 0;
}
