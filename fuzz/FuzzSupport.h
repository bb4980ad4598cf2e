// Shared set-up of the fuzz programs: a quiet log, a private scratch folder, and the small
// fixture assets every program can point the engine at.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace kxfuzz {

// Once per process: log to the capture buffer only, assets root at the fixture folder.
void Init();
// A folder of this process's own under the temporary directory (made on first use).
const std::string& Scratch();
// A copy of the fixture assets inside Scratch() (made on first use), for programs that write files into it.
const std::string& ScratchAssets();
void WriteFile(const std::string& path, const uint8_t* data, size_t size);
// Throws away what a run left: the world, captured log lines.
void ResetEngine();
// Aborts with a message: a property the program checks did not hold.
[[noreturn]] void Finding(const std::string& what);

}  // namespace kxfuzz
