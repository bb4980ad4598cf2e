// Fuzzes opening the key-value store on an arbitrary file: it opens (a file that is no readable
// store is moved aside and a fresh one starts) and then reads and writes as the game does.
#include <filesystem>

#include "FuzzSupport.h"
#include "platform/core/Log.h"
#include "platform/store/KeyValueStore.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kxfuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fs::path dir = fs::path(kxfuzz::Scratch()) / "store";
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    std::string path = (dir / "kv.db").string();
    kxfuzz::WriteFile(path, data, size);
    {
        auto s = kx::KeyValueStore::Open(path);
        if (!s) {
            std::string log;
            for (auto& l : kx::Log::captured()) log += l + "\n";
            kxfuzz::Finding("no store opened on a writable folder:\n" + log);
        }
        // Whatever the file held, reads give a value or the default; writes read back.
        (void)s->GetInt("coins", 7);
        (void)s->GetFloat("audio", 0.5f);
        (void)s->GetString("QualityLevel", "Medium");
        (void)s->HasKey("x");
        s->SetInt("coins", 123);
        {
            auto tx = s->Begin();
            s->SetString("owned", "True");
            s->SetFloat("audio", 0.25f);
        }
        if (s->GetInt("coins", 0) != 123) kxfuzz::Finding("an int did not read back");
        if (s->GetString("owned", "") != "True") kxfuzz::Finding("a string did not read back");
        if (s->GetFloat("audio", 0) != 0.25f) kxfuzz::Finding("a float did not read back");
        s->DeleteKey("owned");
        if (s->HasKey("owned")) kxfuzz::Finding("a deleted key is still there");
    }
    // Reopening what was written finds it.
    {
        auto s = kx::KeyValueStore::Open(path);
        if (!s || s->GetInt("coins", 0) != 123) kxfuzz::Finding("a committed write was lost on reopening");
    }
    fs::remove_all(dir, ec);
    kx::Log::clearCaptured();
    return 0;
}
