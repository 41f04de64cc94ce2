// Hash throughput on a 1 GiB buffer in memory: each of our algorithms beside
// libcrypto (OpenSSL) or zlib doing the same job in the same binary. Results
// are checked equal before timing. bench/hash_vs_reference prints the ratios.
// QB_HASH_BENCH_MIB sets the buffer size (default 1024).
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <zlib.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "metadata/hash/checksums.h"
#include "metadata/hash/filehash.h"

namespace {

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

qb::TByteArr Ours(std::int32_t code, bool portable) {
  qb::SetHashPortableOnly(portable);
  auto h = qb::CreateHashByType(code);
  const auto& b = Buffer();
  // Fed in the 65,536-byte chunks a file passes through.
  for (std::size_t pos = 0; pos < b.size(); pos += 65536) h->FeedBytes(b.data() + pos, std::min<std::size_t>(65536, b.size() - pos));
  qb::TByteArr r = h->FinalResult().AsBytes();
  qb::SetHashPortableOnly(false);
  return r;
}

qb::TByteArr Evp(const char* name) {
  static bool loaded = [] {
    OSSL_PROVIDER_load(nullptr, "default");
    return true;
  }();
  (void)loaded;
  EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr);
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  EVP_DigestInit_ex(ctx, md, nullptr);
  const auto& b = Buffer();
  for (std::size_t pos = 0; pos < b.size(); pos += 65536) EVP_DigestUpdate(ctx, b.data() + pos, std::min<std::size_t>(65536, b.size() - pos));
  unsigned char out[64];
  unsigned len = 0;
  EVP_DigestFinal_ex(ctx, out, &len);
  EVP_MD_CTX_free(ctx);
  EVP_MD_free(md);
  return qb::TByteArr(out, out + len);
}

qb::TByteArr Zlib(bool adler) {
  const auto& b = Buffer();
  uLong v = adler ? adler32(0, nullptr, 0) : ::crc32(0, nullptr, 0);
  for (std::size_t pos = 0; pos < b.size(); pos += 65536) {
    const uInt n = static_cast<uInt>(std::min<std::size_t>(65536, b.size() - pos));
    v = adler ? adler32(v, b.data() + pos, n) : ::crc32(v, b.data() + pos, n);
  }
  return qb::HashValue::FromUInt32(std::uint32_t(v)).AsBytes();
}

void Run(benchmark::State& state, const std::function<qb::TByteArr()>& f, const qb::TByteArr& expected) {
  qb::TByteArr r;
  for (auto _ : state) {
    r = f();
    benchmark::DoNotOptimize(r.data());
  }
  if (r != expected) state.SkipWithError("result differs from the reference");
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(Buffer().size()));
}

struct Algo {
  const char* name;
  std::int32_t code;
  std::function<qb::TByteArr()> reference;
};

void Register() {
  static const Algo algos[] = {
      {"md5", 5003, [] { return Evp("MD5"); }},
      {"sha1", 7001, [] { return Evp("SHA1"); }},
      {"sha256", 7003, [] { return Evp("SHA256"); }},
      {"sha512", 7005, [] { return Evp("SHA512"); }},
      {"sha3-256", 7007, [] { return Evp("SHA3-256"); }},
      {"crc32", 2002, [] { return Zlib(false); }},
      {"adler32", 1000, [] { return Zlib(true); }},
  };
  for (const Algo& a : algos) {
    const Algo* p = &a;
    benchmark::RegisterBenchmark((std::string("ref/") + a.name).c_str(), [p](benchmark::State& s) {
      Run(s, p->reference, p->reference());
    })->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark((std::string("ours/") + a.name).c_str(), [p](benchmark::State& s) {
      Run(s, [p] { return Ours(p->code, false); }, p->reference());
    })->Unit(benchmark::kMillisecond)->Iterations(3);
  }
  // The portable loops of the algorithms that have processor paths.
  for (const Algo& a : algos) {
    if (a.code != 7001 && a.code != 7003 && a.code != 7005 && a.code != 2002) continue;
    const Algo* p = &a;
    benchmark::RegisterBenchmark((std::string("portable/") + a.name).c_str(), [p](benchmark::State& s) {
      Run(s, [p] { return Ours(p->code, true); }, p->reference());
    })->Unit(benchmark::kMillisecond)->Iterations(3);
  }
  // Column CRC32 (2001) has no library twin; its time alone.
  benchmark::RegisterBenchmark("ours/crc32-bzip2", [](benchmark::State& s) {
    Run(s, [] { return Ours(2001, false); }, Ours(2001, false));
  })->Unit(benchmark::kMillisecond)->Iterations(3);
}

}  // namespace

// GetFileHash over a file named by QB_HASH_BENCH_FILE (for the comparison
// with the command-line tools); the text is kept as the counter "ok".
void RegisterFile() {
  const char* path = std::getenv("QB_HASH_BENCH_FILE");
  if (!path) return;
  static const std::string file = path;
  for (auto [name, code] : {std::pair<const char*, std::int32_t>{"md5", 5003}, {"sha1", 7001}, {"sha256", 7003},
                            {"sha512", 7005}, {"sha3-256", 7007}, {"crc32", 2002}}) {
    const std::int32_t c = code;
    benchmark::RegisterBenchmark((std::string("file/") + name).c_str(), [c](benchmark::State& s) {
      std::string hex;
      for (auto _ : s) hex = qb::GetFileHash(file, c);
      if (hex.empty()) s.SkipWithError("no hash");
      s.SetLabel(hex);
    })->Unit(benchmark::kMillisecond)->Iterations(3);
  }
}

int main(int argc, char** argv) {
  if (std::getenv("QB_HASH_BENCH_FILE")) {
    RegisterFile();
  } else {
    Register();
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
