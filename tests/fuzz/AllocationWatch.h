#pragma once
// The largest single allocation made while a watch is alive, through the sanitizers' allocation hooks. The
// libFuzzer build has them; in the replay build (no sanitizer) the watch sees nothing and reports 0.
#include "FuzzSupport.h"

#include <atomic>
#include <cstddef>

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*Malloc)(const volatile void *, size_t),
                                                         void (*Free)(const volatile void *))
    __attribute__((weak));

namespace halvor::fuzz {

class TAllocationWatch {
public:
    TAllocationWatch()
    {
        static const bool Installed = __sanitizer_install_malloc_and_free_hooks &&
                                      __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
        // Where the hooks are there they must take ours.
        FUZZ_CHECK(Installed || !__sanitizer_install_malloc_and_free_hooks);
        Largest() = 0;
        Watching() = true;
    }
    ~TAllocationWatch() { Watching() = false; }
    TAllocationWatch(const TAllocationWatch &) = delete;
    TAllocationWatch &operator=(const TAllocationWatch &) = delete;

    size_t LargestAllocation() const { return Largest(); }

private:
    static std::atomic<size_t> &Largest()
    {
        static std::atomic<size_t> Value{0};
        return Value;
    }
    static std::atomic<bool> &Watching()
    {
        static std::atomic<bool> Value{false};
        return Value;
    }
    static void OnMalloc(const volatile void *, size_t Size)
    {
        if (Watching().load(std::memory_order_relaxed) && Size > Largest().load(std::memory_order_relaxed))
            Largest().store(Size, std::memory_order_relaxed);
    }
    static void OnFree(const volatile void *) {}
};

} // namespace halvor::fuzz
