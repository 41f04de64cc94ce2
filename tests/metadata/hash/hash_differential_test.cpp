// Random inputs with random splits against the libraries that implement the
// same algorithms, loaded into the test process: OpenSSL's libcrypto, nettle
// and zlib. The program itself links none of them for hashing.
#include <dlfcn.h>
#include <gtest/gtest.h>
#ifdef QB_HAVE_CRYPTOPP
#include <cryptopp/ripemd.h>
#endif
#include <zlib.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "metadata/hash/checksums.h"
#include "metadata/hash/filehash.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

// What libcrypto allocates for itself (providers, method caches) lives until
// its own exit handler, which the leak checker does not wait for.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));
// Scope guard around calls into libcrypto. The two hooks are weak symbols, null in a build without
// the leak checker, so each is tested before it is called.
struct LeakCheckPause {
  LeakCheckPause() {
    if (__lsan_disable) __lsan_disable();
  }
  ~LeakCheckPause() {
    if (__lsan_enable) __lsan_enable();
  }
};

using Oracle = std::function<TByteArr(const std::uint8_t*, std::size_t)>;

// RTLD_NOW resolves every symbol at load, so an unusable library gives null here and not a crash
// later; RTLD_LOCAL keeps its symbols from satisfying references elsewhere in the process. The
// handle is never closed, because the oracles keep pointers into the library.
void* OpenLibrary(const char* name) { return dlopen(name, RTLD_NOW | RTLD_LOCAL); }

// libcrypto through its EVP interface (legacy provider for MD4, RIPEMD-160
// and Whirlpool).
class OpenSsl {
 public:
  OpenSsl() {
    LeakCheckPause pause;
    lib_ = OpenLibrary("libcrypto.so.3");
    if (!lib_) return;
    // No OpenSSL header is included, so these hand-written signatures must match the library's C
    // interface exactly; the compiler can't check them.
    auto load = reinterpret_cast<void* (*)(void*, const char*)>(dlsym(lib_, "OSSL_PROVIDER_load"));
    fetch_ = reinterpret_cast<void* (*)(void*, const char*, const char*)>(dlsym(lib_, "EVP_MD_fetch"));
    digest_ = reinterpret_cast<int (*)(const void*, std::size_t, unsigned char*, unsigned*, const void*, void*)>(
        dlsym(lib_, "EVP_Digest"));
    if (!load || !fetch_ || !digest_) {
      // Clearing the handle is what makes Ok() false; Get must not be called then, as it uses
      // fetch_ without a test.
      lib_ = nullptr;
      return;
    }
    // Loading any provider explicitly turns off OpenSSL's automatic loading of the default one, so
    // both have to be named.
    load(nullptr, "default");
    load(nullptr, "legacy");
  }
  bool Ok() const { return lib_ != nullptr; }
  // Gives an empty Oracle when no loaded provider has the algorithm. The returned function copies
  // the two pointers it needs and doesn't refer to this object.
  Oracle Get(const char* name) {
    LeakCheckPause pause;
    void* md = fetch_(nullptr, name, nullptr);
    if (!md) return nullptr;
    // Kept for the whole run: the library's objects stay reachable.
    static std::vector<void*> kept;
    kept.push_back(md);
    auto digest = digest_;
    return [md, digest](const std::uint8_t* p, std::size_t n) {
      // 64 bytes hold the longest digests asked for here, the 512-bit ones.
      unsigned char out[64];
      unsigned len = 0;
      LeakCheckPause pause;
      // A failed call gives an empty array, which the comparison reports as a mismatch.
      if (!digest(p, n, out, &len, md, nullptr)) return TByteArr();
      return TByteArr(out, out + len);
    };
  }

 private:
  void* lib_ = nullptr;
  void* (*fetch_)(void*, const char*, const char*) = nullptr;
  int (*digest_)(const void*, std::size_t, unsigned char*, unsigned*, const void*, void*) = nullptr;
};

// nettle's generic hash descriptors.
struct NettleHash {
  // The fields are read in place from the library's own descriptor, so their order and types must
  // follow nettle's struct.
  const char* name;
  unsigned contextSize, digestSize, blockSize;
  void (*init)(void*);
  void (*update)(void*, std::size_t, const std::uint8_t*);
  void (*digest)(void*, std::size_t, std::uint8_t*);
};

Oracle NettleOracle(void* lib, const char* symbol) {
  if (!lib) return nullptr;
  auto* h = static_cast<const NettleHash*>(dlsym(lib, symbol));
  if (!h) return nullptr;
  return [h](const std::uint8_t* p, std::size_t n) {
    // The descriptor tells how much state the algorithm needs; a new context for each call keeps
    // inputs independent.
    std::vector<std::uint8_t> ctx(h->contextSize + 64);
    h->init(ctx.data());
    h->update(ctx.data(), n, p);
    TByteArr out(h->digestSize);
    h->digest(ctx.data(), out.size(), out.data());
    return out;
  };
}

#ifdef QB_HAVE_CRYPTOPP
// Has the signature of Oracle, so an instance goes into the table of pairs directly.
template <typename H>
TByteArr CryptoPP(const std::uint8_t* p, std::size_t n) {
  H h;
  h.Update(p, n);
  TByteArr out(H::DIGESTSIZE);
  h.Final(out.data());
  return out;
}
#endif

// Goes through HashValue so that a library's integer gets the byte order HashValue itself uses.
TByteArr Be32Bytes(std::uint32_t v) { return HashValue::FromUInt32(v).AsBytes(); }

// Built on first use and shared by the tests, so the providers are loaded once.
OpenSsl& Ssl() {
  static OpenSsl ssl;
  return ssl;
}

TEST(HashDifferential, RandomInputsAndSplitsAgreeWithTheLibraries) {
  OpenSsl& ssl = Ssl();
  void* nettle = OpenLibrary("libnettle.so.8");
  QB_REQUIRE(ssl.Ok(), "reference library libcrypto.so.3");
  QB_REQUIRE(nettle != nullptr, "reference library libnettle.so.8");

  struct Pair {
    std::int32_t code;
    Oracle oracle;
  };
  // zlib's running checksums need their start values: 1 for Adler-32, 0 for CRC-32.
  std::vector<Pair> pairs = {
      {1000, [](const std::uint8_t* p, std::size_t n) { return Be32Bytes(std::uint32_t(adler32(1, p, static_cast<uInt>(n)))); }},
      {2002, [](const std::uint8_t* p, std::size_t n) { return Be32Bytes(std::uint32_t(::crc32(0, p, static_cast<uInt>(n)))); }},
      {2003,
       [](const std::uint8_t* p, std::size_t n) {
         return Be32Bytes(hashbytes::Swap32(std::uint32_t(::crc32(0, p, static_cast<uInt>(n)))));
       }},
      {1001, ssl.Get("WHIRLPOOL")},
      {3001, NettleOracle(nettle, "nettle_gosthash94")},
      {5001, NettleOracle(nettle, "nettle_md2")},
      {5002, ssl.Get("MD4")},
      {5003, ssl.Get("MD5")},
      {6002, ssl.Get("RIPEMD160")},
#ifdef QB_HAVE_CRYPTOPP
      {6001, CryptoPP<CryptoPP::RIPEMD128>},
      {6003, CryptoPP<CryptoPP::RIPEMD256>},
      {6004, CryptoPP<CryptoPP::RIPEMD320>},
#endif
      {7001, ssl.Get("SHA1")},
      {7002, ssl.Get("SHA224")},
      {7003, ssl.Get("SHA256")},
      {7004, ssl.Get("SHA384")},
      {7005, ssl.Get("SHA512")},
      {7006, ssl.Get("SHA3-224")},
      {7007, ssl.Get("SHA3-256")},
      {7008, ssl.Get("SHA3-384")},
      {7009, ssl.Get("SHA3-512")},
  };
  // Stops before the loop, where calling an empty std::function would throw.
  for (const Pair& p : pairs) ASSERT_TRUE(p.oracle) << "no oracle for code " << p.code;

  // 10^5 inputs by default; QB_HASH_DIFF_INPUTS changes it (the 32-bit build
  // runs under an emulator and takes a tenth).
  int inputs = sizeof(void*) == 4 ? 10000 : 100000;
  if (const char* env = std::getenv("QB_HASH_DIFF_INPUTS")) inputs = std::atoi(env);

  // The fixed seed lets the input number in a failure message be found again in another run.
  std::mt19937 rng(20240611);
  std::vector<std::uint8_t> data(2001);
  std::vector<std::unique_ptr<THashBase>> ours;
  // One object per algorithm serves all inputs, so reuse after a finished hash is tested too.
  for (const Pair& p : pairs) ours.push_back(CreateHashByType(p.code));
  int mismatches = 0;
  // The limit is looked at between inputs, so one input can still take the count past 20.
  for (int i = 0; i < inputs && mismatches < 20; ++i) {
    // Every code path: the processor's widest instructions on most inputs,
    // the 128-bit ones and the portable loops on some.
    SetHashPortableOnly(i % 8 == 7);
    // Of every eight inputs, 0 to 5 run with neither switch set, 6 with this one and 7 with the
    // portable one.
    SetHashWideVectorsOff(i % 8 == 6);
    // n is 0 to 2000. For 0 there are no cuts and nothing is fed, which checks the digest of empty
    // input.
    const std::size_t n = rng() % 2001;
    for (std::size_t k = 0; k < n; ++k) data[k] = std::uint8_t(rng());
    // Random split points, shared by all algorithms of this input.
    std::vector<std::size_t> cuts;
    for (std::size_t pos = 0; pos < n;) {
      // Steps are 1 to 16 or 1 to 400 bytes, about half each; the last is trimmed to fit. With n =
      // 20, steps of 16 and 9 give cuts of 16 and 4.
      const std::size_t step = 1 + rng() % (rng() % 2 ? 16 : 400);
      cuts.push_back(std::min(step, n - pos));
      pos += cuts.back();
    }
    for (std::size_t a = 0; a < pairs.size(); ++a) {
      THashBase& h = *ours[a];
      h.Restart();
      std::size_t pos = 0;
      for (std::size_t c : cuts) {
        h.FeedBytes(data.data() + pos, c);
        pos += c;
      }
      const TByteArr got = h.FinalResult().AsBytes();
      // The library takes the input in one piece, so agreement also shows that the splits don't
      // matter.
      const TByteArr want = pairs[a].oracle(data.data(), n);
      if (got != want) {
        ++mismatches;
        ADD_FAILURE() << "code " << pairs[a].code << ", input " << i << " of " << n << " bytes: "
                      << HashValue(got).AsPlainHexText() << " vs " << HashValue(want).AsPlainHexText();
      }
    }
  }
  // Without this the last input's setting would stay on for later tests: input 99999 leaves a
  // remainder of 7, the portable loops.
  SetHashPortableOnly(false);
  SetHashWideVectorsOff(false);
}

// Kept apart so that a build without Crypto++ reports the lack while the other algorithms are
// still compared.
TEST(HashDifferential, CryptoppIsThereForTheRipemdVariants) {
#ifndef QB_HAVE_CRYPTOPP
  QB_REQUIRE(false, "reference library Crypto++ (libcrypto++-dev)");
#endif
}

TEST(HashDifferential, LongInputsCrossTheBigBoundaries) {
  OpenSsl& ssl = Ssl();
  QB_REQUIRE(ssl.Ok(), "reference library libcrypto.so.3");
  const std::pair<std::int32_t, const char*> algos[] = {{5003, "MD5"}, {7001, "SHA1"}, {7003, "SHA256"},
                                                        {7005, "SHA512"}, {7007, "SHA3-256"}};
  std::mt19937 rng(11);
  std::vector<std::uint8_t> data(131073);
  for (auto& b : data) b = std::uint8_t(rng());
  // One byte below, at and above 64 KiB and 128 KiB; the largest uses the whole buffer, the others
  // a prefix of it.
  for (std::size_t n : {65535u, 65536u, 65537u, 131071u, 131072u, 131073u}) {
    const std::string_view text(reinterpret_cast<const char*>(data.data()), n);
    for (auto [code, name] : algos)
      EXPECT_EQ(GetStringHash(text, code), HashValue(ssl.Get(name)(data.data(), n)).AsPlainHexText()) << code << " " << n;
    EXPECT_EQ(GetStringHash(text, 2002), HashValue::FromUInt32(std::uint32_t(::crc32(0, data.data(), static_cast<uInt>(n)))).AsPlainHexText());
  }
}

}  // namespace
}  // namespace qb
