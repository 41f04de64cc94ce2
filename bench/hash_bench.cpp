// Hash throughput in memory: each of our algorithms beside the libraries a
// user would pick instead (OpenSSL's libcrypto, zlib, nettle, librhash,
// Crypto++), all in the same binary, plus a plain read loop over the same
// bytes as the memory ceiling. Every side's digest must be the same.
// bench/hash_vs_reference runs it with interleaved repetitions and prints
// the ratios. QB_HASH_BENCH_MIB sets the buffer size (default 1024); the
// slow algorithms take its first quarter.
#include <benchmark/benchmark.h>
#include <cryptopp/ripemd.h>
#include <dlfcn.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "metadata/hash/checksums.h"
#include "metadata/hash/filehash.h"

namespace {

constexpr std::size_t kChunk = 65536;  // what a file passes through

const std::vector<std::uint8_t>& Buffer() {
  static const std::vector<std::uint8_t> buf = [] {
    std::size_t mib = 1024;
    if (const char* env = std::getenv("QB_HASH_BENCH_MIB")) mib = std::size_t(std::atoi(env));
    std::vector<std::uint8_t> b(mib << 20);
    std::mt19937_64 rng(1);
    for (std::size_t i = 0; i + 8 <= b.size(); i += 8) {
      const std::uint64_t v = rng();
      std::memcpy(&b[i], &v, 8);
    }
    return b;
  }();
  return buf;
}

using Bytes = std::vector<std::uint8_t>;
// A job hashes the first n bytes of the buffer.
using Job = std::function<Bytes(std::size_t n)>;

template <typename F>
void Chunks(std::size_t n, F feed) {
  const std::uint8_t* p = Buffer().data();
  for (std::size_t pos = 0; pos < n; pos += kChunk) feed(p + pos, std::min(kChunk, n - pos));
}

// Which of our paths: 0 run-time detected, 1 without the 512-bit
// instructions, 2 portable.
Bytes Ours(std::int32_t code, int path, std::size_t n) {
  qb::SetHashPortableOnly(path == 2);
  qb::SetHashWideVectorsOff(path == 1);
  auto h = qb::CreateHashByType(code);
  Chunks(n, [&](const std::uint8_t* p, std::size_t k) { h->FeedBytes(p, k); });
  Bytes r = h->FinalResult().AsBytes();
  qb::SetHashPortableOnly(false);
  qb::SetHashWideVectorsOff(false);
  return r;
}

Job Evp(const char* name) {
  static bool loaded = [] {
    OSSL_PROVIDER_load(nullptr, "default");
    OSSL_PROVIDER_load(nullptr, "legacy");
    return true;
  }();
  (void)loaded;
  EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr);
  if (!md) return nullptr;
  return [md](std::size_t n) {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, md, nullptr);
    Chunks(n, [&](const std::uint8_t* p, std::size_t k) { EVP_DigestUpdate(ctx, p, k); });
    unsigned char out[64];
    unsigned len = 0;
    EVP_DigestFinal_ex(ctx, out, &len);
    EVP_MD_CTX_free(ctx);
    return Bytes(out, out + len);
  };
}

Bytes Zlib(bool adler, std::size_t n) {
  uLong v = adler ? adler32(0, nullptr, 0) : ::crc32(0, nullptr, 0);
  Chunks(n, [&](const std::uint8_t* p, std::size_t k) {
    v = adler ? adler32(v, p, uInt(k)) : ::crc32(v, p, uInt(k));
  });
  return qb::HashValue::FromUInt32(std::uint32_t(v)).AsBytes();
}

// nettle's and librhash's plain C interfaces, loaded at run time (no
// development headers needed).
struct NettleHash {
  const char* name;
  unsigned contextSize, digestSize, blockSize;
  void (*init)(void*);
  void (*update)(void*, std::size_t, const std::uint8_t*);
  void (*digest)(void*, std::size_t, std::uint8_t*);
};

Job Nettle(const char* symbol) {
  void* lib = dlopen("libnettle.so.8", RTLD_NOW);
  auto* h = lib ? static_cast<const NettleHash*>(dlsym(lib, symbol)) : nullptr;
  if (!h) return nullptr;
  return [h](std::size_t n) {
    std::vector<std::uint8_t> ctx(h->contextSize + 64);
    h->init(ctx.data());
    Chunks(n, [&](const std::uint8_t* p, std::size_t k) { h->update(ctx.data(), k, p); });
    Bytes out(h->digestSize);
    h->digest(ctx.data(), out.size(), out.data());
    return out;
  };
}

// librhash: rhash_init / rhash_update / rhash_final with its hash ids.
Job Rhash(unsigned id, std::size_t size) {
  void* lib = dlopen("librhash.so.0", RTLD_NOW);
  if (!lib) return nullptr;
  auto init = reinterpret_cast<void (*)()>(dlsym(lib, "rhash_library_init"));
  auto start = reinterpret_cast<void* (*)(unsigned)>(dlsym(lib, "rhash_init"));
  auto update = reinterpret_cast<int (*)(void*, const void*, std::size_t)>(dlsym(lib, "rhash_update"));
  auto final = reinterpret_cast<int (*)(void*, unsigned char*)>(dlsym(lib, "rhash_final"));
  auto free = reinterpret_cast<void (*)(void*)>(dlsym(lib, "rhash_free"));
  if (!init || !start || !update || !final || !free) return nullptr;
  init();
  return [=](std::size_t n) {
    void* ctx = start(id);
    Chunks(n, [&](const std::uint8_t* p, std::size_t k) { update(ctx, p, k); });
    unsigned char out[64];
    final(ctx, out);
    free(ctx);
    return Bytes(out, out + size);
  };
}

template <typename H>
Job CryptoPP() {
  return [](std::size_t n) {
    H h;
    Chunks(n, [&](const std::uint8_t* p, std::size_t k) { h.Update(p, k); });
    Bytes out(H::DIGESTSIZE);
    h.Final(out.data());
    return out;
  };
}

// Every side of an algorithm (our paths, the references) must give the
// digest the first one to finish gave; key empty for the read loops.
void Run(benchmark::State& state, const Job& f, std::size_t n, const std::string& key) {
  static std::map<std::string, Bytes> first;
  Bytes r;
  for (auto _ : state) {
    r = f(n);
    benchmark::DoNotOptimize(r.data());
  }
  if (!key.empty()) {
    auto [it, fresh] = first.emplace(key, r);
    if (!fresh && it->second != r) state.SkipWithError("digests differ between the sides");
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(n));
}

struct Ref {
  const char* name;
  Job job;
};

struct Algo {
  const char* name;
  std::int32_t code;
  bool slow;
  std::vector<Ref> refs;
  bool paths;  // has processor paths: time the narrow and portable ones too
};

void Register() {
  const std::size_t all = Buffer().size(), quarter = all / 4;
  // librhash ids: RHASH_WHIRLPOOL, RHASH_RIPEMD160, RHASH_GOST94.
  static const std::vector<Algo> algos = {
      {"md4", 5002, false, {{"openssl", Evp("MD4")}}, false},
      {"md5", 5003, false, {{"openssl", Evp("MD5")}}, false},
      {"sha1", 7001, false, {{"openssl", Evp("SHA1")}}, true},
      {"sha256", 7003, false, {{"openssl", Evp("SHA256")}}, true},
      {"sha384", 7004, false, {{"openssl", Evp("SHA384")}}, true},
      {"sha512", 7005, false, {{"openssl", Evp("SHA512")}}, true},
      {"sha3-256", 7007, false, {{"openssl", Evp("SHA3-256")}}, false},
      {"whirlpool", 1001, true, {{"rhash", Rhash(0x200, 64)}, {"openssl", Evp("WHIRLPOOL")}}, false},
      {"ripemd128", 6001, true, {{"cryptopp", CryptoPP<CryptoPP::RIPEMD128>()}}, false},
      {"ripemd160", 6002, true, {{"rhash", Rhash(0x400, 20)}, {"openssl", Evp("RIPEMD160")}}, false},
      {"ripemd256", 6003, true, {{"cryptopp", CryptoPP<CryptoPP::RIPEMD256>()}}, false},
      {"ripemd320", 6004, true, {{"cryptopp", CryptoPP<CryptoPP::RIPEMD320>()}}, false},
      {"gost94", 3001, true, {{"nettle", Nettle("nettle_gosthash94")}, {"rhash", Rhash(0x800, 32)}}, false},
      {"crc32", 2002, false, {{"zlib", [](std::size_t n) { return Zlib(false, n); }}}, true},
      {"crc32-bzip2", 2001, false, {}, true},
      {"adler32", 1000, false, {{"zlib", [](std::size_t n) { return Zlib(true, n); }}}, false},
  };
  for (const Algo& a : algos) {
    const Algo* p = &a;
    const std::size_t n = a.slow ? quarter : all;
    for (const Ref& r : a.refs) {
      if (!r.job) {
        std::fprintf(stderr, "%s: reference %s not available\n", a.name, r.name);
        continue;
      }
      const Ref* rp = &r;
      benchmark::RegisterBenchmark((std::string("ref:") + r.name + "/" + a.name).c_str(),
                                   [p, rp, n](benchmark::State& s) { Run(s, rp->job, n, p->name); });
    }
    for (int path = 0; path < (a.paths ? 3 : 1); ++path) {
      static const char* kPath[] = {"ours", "narrow", "portable"};
      benchmark::RegisterBenchmark((std::string(kPath[path]) + "/" + a.name).c_str(), [p, path, n](benchmark::State& s) {
        Run(s, [p, path](std::size_t k) { return Ours(p->code, path, k); }, n, p->name);
      });
    }
  }
  // The memory ceiling: one thread reading the buffer (XOR of its words),
  // and copying it through a 64 KiB buffer as a file read does.
  benchmark::RegisterBenchmark("read/xor", [all](benchmark::State& s) {
    Run(s, [](std::size_t n) {
      const auto* w = reinterpret_cast<const std::uint64_t*>(Buffer().data());
      std::uint64_t x0 = 0, x1 = 0, x2 = 0, x3 = 0;
      for (std::size_t i = 0; i + 4 <= n / 8; i += 4) {
        x0 ^= w[i], x1 ^= w[i + 1], x2 ^= w[i + 2], x3 ^= w[i + 3];
      }
      const std::uint64_t x = x0 ^ x1 ^ x2 ^ x3;
      return Bytes(reinterpret_cast<const std::uint8_t*>(&x), reinterpret_cast<const std::uint8_t*>(&x) + 8);
    }, all, "");
  });
  benchmark::RegisterBenchmark("read/memcpy", [all](benchmark::State& s) {
    static std::vector<std::uint8_t> chunk(kChunk);
    Run(s, [](std::size_t n) {
      Chunks(n, [](const std::uint8_t* p, std::size_t k) {
        std::memcpy(chunk.data(), p, k);
        benchmark::ClobberMemory();
      });
      return Bytes(chunk.begin(), chunk.begin() + 8);
    }, all, "");
  });
}

}  // namespace

int main(int argc, char** argv) {
  Register();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
